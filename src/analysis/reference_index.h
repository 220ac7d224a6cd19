// Which records of a symbol list a line references, found with one scan of the line per
// segment of the list, over the distinct names of the segment. Gives exactly what testing every
// record in turn gives, in the same order.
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

// The index is made for one list and holds views of the names of its records.
//
// REQUIRES: between two calls of clear(), records are only ever appended to that list, never
// removed, moved or renamed; update() and forEachReference() are given that same list; a
// forEachReference() call comes after the update() that saw the list's current length.
// Lifetime: the records of the list must outlive the index, or the index must be cleared
// before they go.
class ReferenceIndex {
 public:
  // Brings the index up to date with the records appended to `list` since the last call.
  // Appended records go into a new segment, and segments merge like the digits of a binary
  // counter, so a list that grows a few records at a time costs O(n log n) to index in all,
  // and a line is scanned once per segment, at most log2(n) + 1 times.
  void update(const SymbolList& list);

  // Forgets every record, for a list that was emptied.
  void clear() { segments_.clear(); }

  // Calls visit(symbol) for every record of `list` that `line` references, in list order.
  // With `labelCheck`, a label is not referenced by a line whose first occurrence of its name
  // is followed by ':'.
  template <typename Visit>
  void forEachReference(std::string_view line, const SymbolList& list, bool labelCheck,
                        Visit&& visit);

 private:
  // The records [begin, end) of the list, their distinct names in a NameIndex.
  struct Segment {
    void build(const SymbolList& list, size_t first, size_t last);

    size_t begin = 0;
    size_t end = 0;
    NameIndex index;
    std::vector<std::string_view> names;  // distinct names, views into the records
    std::vector<uint32_t> firstRecord;    // records of name i: records[firstRecord[i] ...
    std::vector<uint32_t> records;        // ... firstRecord[i + 1]), positions in the list
  };

  std::vector<Segment> segments_;
  std::vector<uint32_t> hits_;  // records referenced by the current line, in one segment
};

template <typename Visit>
void ReferenceIndex::forEachReference(std::string_view line, const SymbolList& list,
                                      bool labelCheck, Visit&& visit) {
  for (Segment& segment : segments_) {
    hits_.clear();
    size_t namesFound = 0;
    segment.index.scan(line, [&](int32_t id, size_t first) {
      const std::string_view name = segment.names[id];
      const size_t after = first + name.size();
      const bool endsHere = after == line.size();
      const bool colonAfter = !endsHere && line[after] == ':';
      // The first exact occurrence followed by a delimiter settles the whole-word test at once.
      const bool wholeWord = endsHere || isWordDelimiter(line[after]) || containsWord(line, name);
      if (!wholeWord) return;
      ++namesFound;
      for (uint32_t k = segment.firstRecord[id]; k < segment.firstRecord[id + 1]; ++k) {
        const uint32_t record = segment.records[k];
        if (labelCheck && colonAfter && list[record]->isLabel) continue;
        hits_.push_back(record);
      }
    });
    if (namesFound > 1) std::sort(hits_.begin(), hits_.end());
    for (uint32_t record : hits_)
      visit(*list[record]);
  }
}

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REFERENCE_INDEX_H_
