// Which records of a symbol list a line references, found with one scan of the line over the
// distinct names of the list. Gives exactly what testing every record in turn gives.
#ifndef DEADSYM_ANALYSIS_REFERENCE_INDEX_H_
#define DEADSYM_ANALYSIS_REFERENCE_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/name_index.h"
#include "analysis/symbol.h"
#include "text/match.h"

namespace deadsym {

class ReferenceIndex {
 public:
  // Indexes the names of `list` unless it is still indexed: a list is told by its generation
  // (changed by whoever removes records from it) and its size (records are only appended).
  void update(const SymbolList& list, uint64_t generation = 0);

  // Calls visit(symbol) for every record of `list` that `line` references, in list order.
  // With `labelCheck`, a label is not referenced by a line whose first occurrence of its name
  // is followed by ':'.
  template <typename Visit>
  void forEachReference(std::string_view line, const SymbolList& list, bool labelCheck,
                        Visit&& visit);

 private:
  NameIndex index_;
  std::vector<std::string_view> names_;    // distinct names, views into the records
  std::vector<uint32_t> firstRecord_;      // records of name i: records_[firstRecord_[i] ...
  std::vector<uint32_t> records_;          // ... firstRecord_[i + 1]), in list order
  std::vector<uint32_t> hits_;             // records referenced by the current line
  size_t builtSize_ = 0;
  uint64_t builtGeneration_ = 0;
  bool built_ = false;
};

template <typename Visit>
void ReferenceIndex::forEachReference(std::string_view line, const SymbolList& list,
                                      bool labelCheck, Visit&& visit) {
  hits_.clear();
  size_t namesFound = 0;
  index_.scan(line, [&](int32_t id, size_t first) {
    const std::string_view name = names_[id];
    const size_t after = first + name.size();
    const bool endsHere = after == line.size();
    const bool colonAfter = !endsHere && line[after] == ':';
    // The first exact occurrence followed by a delimiter settles the whole-word test at once.
    const bool wholeWord =
        endsHere || isWordDelimiter(line[after]) || containsWord(line, name);
    if (!wholeWord) return;
    ++namesFound;
    for (uint32_t k = firstRecord_[id]; k < firstRecord_[id + 1]; ++k) {
      const uint32_t record = records_[k];
      if (labelCheck && colonAfter && list[record]->isLabel) continue;
      hits_.push_back(record);
    }
  });
  if (namesFound > 1) std::sort(hits_.begin(), hits_.end());
  for (uint32_t record : hits_) visit(*list[record]);
}

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REFERENCE_INDEX_H_
