#include "analysis/reference_index.h"

#include <unordered_map>

namespace deadsym {

void ReferenceIndex::update(const SymbolList& list) {
  const size_t indexed = segments_.empty() ? 0 : segments_.back().end;
  if (indexed == list.size()) return;
  segments_.emplace_back();
  segments_.back().build(list, indexed, list.size());
  // Merge while the newest segment is at least as large as the one before it.
  while (segments_.size() >= 2) {
    const Segment& last = segments_.back();
    Segment& before = segments_[segments_.size() - 2];
    if (last.end - last.begin < before.end - before.begin) break;
    const size_t end = last.end;
    segments_.pop_back();
    segments_.back().build(list, segments_.back().begin, end);
  }
}

void ReferenceIndex::Segment::build(const SymbolList& list, size_t first, size_t last) {
  begin = first;
  end = last;
  // Records that share a name share one entry of the index.
  std::unordered_map<std::string_view, uint32_t> idOf;
  std::vector<uint32_t> nameOf(end - begin);
  names.clear();
  for (size_t r = begin; r < end; ++r) {
    auto [it, added] = idOf.emplace(list[r]->name, static_cast<uint32_t>(names.size()));
    if (added) names.push_back(list[r]->name);
    nameOf[r - begin] = it->second;
  }
  firstRecord.assign(names.size() + 1, 0);
  for (uint32_t id : nameOf)
    ++firstRecord[id + 1];
  for (size_t i = 1; i < firstRecord.size(); ++i)
    firstRecord[i] += firstRecord[i - 1];
  records.resize(end - begin);
  std::vector<uint32_t> filled(firstRecord.begin(), firstRecord.end() - 1);
  for (size_t r = begin; r < end; ++r) {
    records[filled[nameOf[r - begin]]++] = static_cast<uint32_t>(r);
  }
  index.build(names);
}

}  // namespace deadsym
