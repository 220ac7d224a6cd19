// Finds, in one pass over a line, the names of a set that stand in it as whole words in any
// case of the letters A to Z. By the plain rule a name stands whole at the end of a run of bytes
// that are no word delimiters, whatever stands before it in the run; by the MASM rule it is a
// whole run of name characters followed by the end of the line or a byte that ends a word.
// Only names that fit the rule are held (see holds()); others need the automaton of NameIndex.
//
// Why a table and not the automaton: the automaton takes a step through a node for every byte
// of the line, and on a large project its nodes spread over tens of megabytes, so most steps
// wait on memory. Here each ending of a run that is as long as some name, and begins as a name
// of that length does, is hashed and costs one probe of a table of a few bytes a name. Only
// the last bytes of a run, up to the longest name, are ever looked up, so the work on a line
// is its length times that of the longest name at most, and mostly much less. A name found is
// checked byte by byte, so the caller stops a scan that finds many.
#ifndef DEADSYM_ANALYSIS_WORD_TABLE_H_
#define DEADSYM_ANALYSIS_WORD_TABLE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "text/match.h"

namespace deadsym {

class WordTable;

// The places of a line where a name may stand whole, each with the hash of what stands there.
// In pass 4 a line is looked up in the table of the globals and in that of the procedures and
// labels, and in pass 3 in every segment of the locals: the line is split and hashed once for
// all of them.
class WordEndings {
 public:
  // From now on also lists the endings that may be a name of `table`. Only endings as long as
  // some name, and that begin with the first two letters of some name of that length, are
  // listed: most words of a line ('mov', 'eax') are shorter than any name, and most endings
  // of a longer one ('istCount_93' of 'wListCount_93') begin as no name does.
  void include(const WordTable& table);
  // The same for one name, held by some table.
  void includeName(std::string_view name);

  // Makes the list for `line`, unless it holds that of the same text by the same rule.
  void prepare(std::string_view line, WordRule rule);

 private:
  friend class WordTable;
  struct Ending {
    uint32_t start;
    uint32_t length;
    uint64_t mixed;  // the hash of the ending's text in upper case
  };

  std::string text_;  // the line the list is for
  WordRule rule_ = WordRule::kPlain;
  bool valid_ = false;
  // The key of a text: its length (up to 31) and its first two bytes in upper case (6 bits
  // each). The set of keys of the names is 16 KiB, small enough to stay in the nearest cache,
  // and turns away most endings before their hash is finished or any table is read.
  static size_t key(const char* text, size_t length) {
    const size_t first = static_cast<unsigned char>(upperAscii(text[0])) & 63;
    const size_t second = length > 1 ? static_cast<unsigned char>(upperAscii(text[1])) & 63 : 0;
    return (length < 31 ? length : 31) << 12 | first << 6 | second;
  }
  bool mayBeName(const char* text, size_t length) const {
    const size_t k = key(text, length);
    return (keys_[k / 64] >> (k % 64) & 1) != 0;
  }

  std::vector<uint8_t> wanted_{0};  // wanted_[k]: some table holds a name k bytes long
  size_t shortest_ = std::numeric_limits<size_t>::max();  // the least such k
  std::vector<uint64_t> powers_{
      1};  // powers_[k]: WordTable::kFactor to the k, for each k < wanted_.size()
  std::vector<uint64_t> keys_ = std::vector<uint64_t>(32 * 64 * 64 / 64, 0);
  std::vector<Ending> endings_;  // the first `count_` are the line's
  size_t count_ = 0;
};

class WordTable {
 public:
  // Whether the table can hold `name` under `rule`: by the plain rule, a name of bytes that are
  // no word delimiters; by the MASM rule, a name of name characters. Never the empty name.
  static bool holds(std::string_view name, WordRule rule);

  // Indexes `names`; name i is reported as ids[i]. Names must be distinct.
  // REQUIRES: holds(name, rule) for every name; as many ids as names.
  void build(const std::vector<std::string_view>& names, const std::vector<int32_t>& ids,
             WordRule rule);

  // The id of `name` as written, or -1 if the table does not hold it; then `foldHeld` tells
  // whether it holds the name in another case.
  int32_t find(std::string_view name, bool& foldHeld) const;
  // Whether add() can take `folds` more folds. The slots are a power of two in number, kept at
  // most two thirds full, so a table has room for some more than it was built with, and once
  // it has to be built again, with a few more, for about as many again.
  bool hasRoom(size_t folds) const { return folds_ + folds <= capacity_; }
  // Adds `name`, reported as `id`: a list that grows while it is looked up (the locals of a
  // procedure whose end is never seen) takes its new names in place, instead of a new table.
  // REQUIRES: holds(name, rule); the table holds no name of its fold; hasRoom(1).
  void add(std::string_view name, int32_t id);

  // Calls found(id, name) for every name that stands whole in the line of `endings`, in some
  // case, in no particular order, until found returns false; `name` is the name as written,
  // valid while the table lives. A name that stands whole in more than one place may be
  // reported for each. Returns false if found did.
  //
  // A scan writes nothing, so two threads may scan one table at once: pass 4 counts on two
  // threads with the tables built once.
  // REQUIRES: `endings` includes this table and was prepared by its rule.
  template <typename Found>
  bool scan(const WordEndings& endings, Found&& found) const;

  // The length of the longest name; 0 when there is none.
  size_t longest() const { return hasLength_.size() - 1; }

 private:
  friend class WordEndings;  // shares the hash, and reads the names' lengths and first letters

  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    uint32_t check = 0;       // more bits of the hash, so that most misses stop here
    uint32_t block = kEmpty;  // where the block of its fold begins in text_
  };
  // Names that differ in case only share a fold. What a line that holds one needs is kept
  // together in text_, in a block: this header, then the names as written, each `length`
  // bytes, the first of which is compared with the line. Their ids are ids_[firstName,
  // firstName + count), or, for the usual fold of one name, firstName is the id itself.
  //
  // Why in one block: on a large project the table is larger than the caches, and a name
  // found in a line costs a wait on memory for each place looked at. The slot leads straight
  // to the block, where its length and its text stand side by side.
  struct FoldHeader {
    uint32_t length;
    uint32_t count;
    int32_t firstName;
  };
  FoldHeader header(uint32_t block) const {
    FoldHeader h;
    std::memcpy(&h, text_.data() + block, sizeof h);
    return h;
  }
  // Calls visit(block, header) for every fold.
  template <typename Visit>
  void forEachFold(Visit&& visit) const {
    for (size_t block = 0; block < text_.size();) {
      const FoldHeader h = header(static_cast<uint32_t>(block));
      visit(static_cast<uint32_t>(block), h);
      block += sizeof h + size_t{h.count} * h.length;
    }
  }

  // A text's hash is the sum of its bytes in upper case, the last one times 1, the one before
  // times kFactor, the one before that times kFactor squared, and so on (modulo 2^64), mixed.
  // Summed from the end of a run of a line backwards, the sums of all the run's endings come
  // one after the other at a multiplication and an addition a byte, and only the additions
  // wait on each other: a hash carried byte by byte (hash * factor + byte) makes every byte
  // wait on a multiplication.
  static constexpr uint64_t kFactor = 0x100000001B3ULL;
  static uint64_t mix(uint64_t sum) {
    sum = (sum ^ (sum >> 29)) * 0xBF58476D1CE4E5B9ULL;
    return sum ^ (sum >> 32);
  }
  static uint64_t hashOf(std::string_view text) {
    uint64_t sum = 0;
    for (char c : text)
      sum = sum * kFactor + static_cast<unsigned char>(upperAscii(c));
    return mix(sum);
  }
  size_t filterBit(uint32_t check) const { return check & (filter_.size() * 64 - 1); }
  // Reports the names of the fold of `text`, if `text` is one; `mixed` is its hash.
  // Returns false when found did.
  template <typename Found>
  bool probe(std::string_view text, uint64_t mixed, Found& found) const;

  WordRule rule_ = WordRule::kPlain;
  // Some 16 bits a name, one set where each name's hash falls: most endings of a run are no
  // name, and this small filter, which stays in the cache, turns nearly all of them away
  // before the table, which is too large to stay there, is read.
  std::vector<uint64_t> filter_;  // a power of two in size
  std::vector<Slot> slots_;       // a power of two in size, at most two thirds full
  std::string text_;              // the blocks of the folds
  std::vector<int32_t> ids_;
  std::vector<uint8_t> hasLength_;  // hasLength_[k]: some name is k bytes long
  size_t folds_ = 0;
  size_t capacity_ = 0;  // of folds: the slots stay at most two thirds full
};

template <typename Found>
bool WordTable::probe(std::string_view text, uint64_t mixed, Found& found) const {
  const auto check = static_cast<uint32_t>(mixed >> 32);
  const size_t bit = filterBit(check);
  if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return true;
  const size_t mask = slots_.size() - 1;
  for (size_t at = mixed & mask;; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot.block == kEmpty) return true;
    if (slot.check != check) continue;
    const FoldHeader fold = header(slot.block);
    const char* written = text_.data() + slot.block + sizeof(FoldHeader);
    if (fold.length != text.size() ||
        !equalsIgnoreCase(text, std::string_view(written, fold.length))) {
      continue;
    }
    for (uint32_t k = 0; k < fold.count; ++k, written += fold.length) {
      const int32_t id = fold.count == 1 ? fold.firstName : ids_[fold.firstName + k];
      if (!found(id, std::string_view(written, fold.length))) return false;
    }
    return true;
  }
}

template <typename Found>
bool WordTable::scan(const WordEndings& endings, Found&& found) const {
  if (slots_.empty()) return true;
  const size_t longest = this->longest();
  const std::string_view line = endings.text_;
  for (size_t k = 0; k < endings.count_; ++k) {
    const WordEndings::Ending& ending = endings.endings_[k];
    if (ending.length > longest || !hasLength_[ending.length]) continue;
    if (!probe(line.substr(ending.start, ending.length), ending.mixed, found)) return false;
  }
  return true;
}

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_WORD_TABLE_H_
