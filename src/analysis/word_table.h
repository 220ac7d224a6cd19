// Finds, in one pass over a line, the names of a set that stand in it as whole words in any
// case of the letters A to Z. By the plain rule a name stands whole at the end of a run of bytes
// that are no word delimiters, whatever stands before it in the run; by the MASM rule it is a
// whole run of name characters followed by the end of the line or a byte that ends a word.
// Only names that fit the rule are held (see holds()); others need the automaton of NameIndex.
//
// Why a table and not the automaton: the automaton takes a step through a node for every byte
// of the line, and on a large project its nodes spread over tens of megabytes, so most steps
// wait on memory. Here the bytes of each run are hashed from its end backwards, and each ending
// of a run that is as long as some name costs one probe of a table of a few bytes a name. The
// hashing stays linear in the line whatever the names: a run is hashed once, and only its last
// bytes, up to the longest name, are ever looked up. A name found is checked byte by byte, so
// the caller stops a scan that finds many.
#ifndef DEADSYM_ANALYSIS_WORD_TABLE_H_
#define DEADSYM_ANALYSIS_WORD_TABLE_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/match.h"

namespace deadsym {

class WordTable {
 public:
  // Whether the table can hold `name` under `rule`: by the plain rule, a name of bytes that are
  // no word delimiters; by the MASM rule, a name of name characters. Never the empty name.
  static bool holds(std::string_view name, WordRule rule);

  // Indexes `names`; name i is reported as id i. Names must be distinct.
  // REQUIRES: holds(name, rule) for every name.
  void build(const std::vector<std::string_view>& names, WordRule rule);

  // Calls found(id) once for every name that stands whole in `line`, in some case, in no
  // particular order, until found returns false. Returns false if it did.
  template <typename Found>
  bool scan(std::string_view line, Found&& found);

 private:
  struct Slot {
    uint32_t check = 0;  // more bits of the hash, so that most misses stop here
    int32_t fold = -1;   // -1: an empty slot
  };

  static uint64_t extend(uint64_t hash, char byte) {
    return hash * 0x100000001B3ULL + static_cast<unsigned char>(upperAscii(byte));
  }
  static uint64_t mix(uint64_t hash) {
    hash = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9ULL;
    return hash ^ (hash >> 32);
  }
  void insert(uint64_t hash, int32_t fold);
  // Reports the names of the fold of `text`, if `text` is one, whose hash is `hash`.
  // Returns false when found did.
  template <typename Found>
  bool probe(std::string_view text, uint64_t hash, Found& found);

  WordRule rule_ = WordRule::kPlain;
  // One bit for every 16 or so names, set where a name's hash falls: most endings of a run
  // are no name, and this small filter, which stays in the cache, turns nearly all of them
  // away before the table, which is too large to stay there, is read.
  std::vector<uint64_t> filter_;  // a power of two in size
  std::vector<Slot> slots_;       // a power of two in size, at most half full
  // Names in upper case, each once: fold f is foldText_[foldStart_[f], foldStart_[f + 1]),
  // and the names that fold to it are ids_[firstId_[f], firstId_[f + 1]).
  std::string foldText_;
  std::vector<uint32_t> foldStart_;
  std::vector<uint32_t> firstId_;
  std::vector<int32_t> ids_;
  std::vector<uint8_t> hasLength_;  // hasLength_[k]: some name is k bytes long
  // seen_[f] == stamp_ once fold f was reported for the current line.
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

template <typename Found>
bool WordTable::probe(std::string_view text, uint64_t hash, Found& found) {
  const uint64_t mixed = mix(hash);
  const uint32_t check = static_cast<uint32_t>(mixed >> 32);
  const size_t bit = check & (filter_.size() * 64 - 1);
  if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return true;
  const size_t mask = slots_.size() - 1;
  for (size_t at = mixed & mask;; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot.fold < 0) return true;
    if (slot.check != check) continue;
    const uint32_t begin = foldStart_[slot.fold];
    const std::string_view fold(foldText_.data() + begin, foldStart_[slot.fold + 1] - begin);
    if (!equalsIgnoreCase(text, fold)) continue;
    if (seen_[slot.fold] != stamp_) {
      seen_[slot.fold] = stamp_;
      for (uint32_t k = firstId_[slot.fold]; k < firstId_[slot.fold + 1]; ++k) {
        if (!found(ids_[k])) return false;
      }
    }
    return true;
  }
}

template <typename Found>
bool WordTable::scan(std::string_view line, Found&& found) {
  if (slots_.empty()) return true;
  if (++stamp_ == 0) {  // the stamps wrapped: forget every old sighting
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  const size_t longest = hasLength_.size() - 1;
  const size_t size = line.size();
  size_t at = 0;
  if (rule_ == WordRule::kPlain) {
    while (at < size) {
      if (isWordDelimiter(line[at])) {
        ++at;
        continue;
      }
      const size_t start = at;
      while (at < size && !isWordDelimiter(line[at]))
        ++at;
      // Every ending of the run [start, at) up to the longest name.
      const size_t reach = std::min(at - start, longest);
      uint64_t hash = 0;
      for (size_t length = 1; length <= reach; ++length) {
        hash = extend(hash, line[at - length]);
        if (hasLength_[length] && !probe(line.substr(at - length, length), hash, found)) {
          return false;
        }
      }
    }
    return true;
  }
  while (at < size) {
    if (!isNameChar(line[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < size && isNameChar(line[at]))
      ++at;
    // The whole run, where a word may end after it.
    const size_t length = at - start;
    if (length > longest || !hasLength_[length]) continue;
    if (at < size && !endsWord(line[at], WordRule::kMasm)) continue;
    uint64_t hash = 0;
    for (size_t k = 1; k <= length; ++k)
      hash = extend(hash, line[at - k]);
    if (!probe(line.substr(start, length), hash, found)) return false;
  }
  return true;
}

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_WORD_TABLE_H_
