#include "analysis/reference_index.h"

#include <unordered_map>

namespace deadsym {

void ReferenceIndex::update(const SymbolList& list, uint64_t generation) {
  if (built_ && builtSize_ == list.size() && builtGeneration_ == generation) return;
  built_ = true;
  builtSize_ = list.size();
  builtGeneration_ = generation;

  // Records that share a name share one entry of the index.
  std::unordered_map<std::string_view, uint32_t> idOf;
  std::vector<uint32_t> nameOf(list.size());
  names_.clear();
  for (size_t r = 0; r < list.size(); ++r) {
    auto [it, added] = idOf.emplace(list[r]->name, static_cast<uint32_t>(names_.size()));
    if (added) names_.push_back(list[r]->name);
    nameOf[r] = it->second;
  }
  firstRecord_.assign(names_.size() + 1, 0);
  for (uint32_t id : nameOf) ++firstRecord_[id + 1];
  for (size_t i = 1; i < firstRecord_.size(); ++i) firstRecord_[i] += firstRecord_[i - 1];
  records_.resize(list.size());
  std::vector<uint32_t> filled(firstRecord_.begin(), firstRecord_.end() - 1);
  for (size_t r = 0; r < list.size(); ++r) records_[filled[nameOf[r]]++] = static_cast<uint32_t>(r);
  index_.build(names_);
}

}  // namespace deadsym
