// A set of indexes into a list that its user keeps, looked up by what they stand for: open
// addressing over a flat array of four-byte slots. A node-based set of the same costs some 50
// bytes an entry (the node, its allocation, its bucket), more than most names it would find;
// this one 8 to 16.
#ifndef DEADSYM_TEXT_INDEX_TABLE_H_
#define DEADSYM_TEXT_INDEX_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace deadsym {

class IndexTable {
 public:
  // The index stored under `hash` that `matches` accepts, if any.
  template <typename Matches>
  std::optional<uint32_t> find(uint64_t hash, const Matches& matches) const {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at] != kEmpty; at = (at + 1) & mask) {
      if (matches(slots_[at])) return slots_[at];
    }
    return std::nullopt;
  }

  // Stores `index` under `hash`. The table rehashes what it holds as it grows: `hashOf` gives
  // the hash of any index stored before.
  template <typename HashOf>
  void add(uint64_t hash, uint32_t index, const HashOf& hashOf) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<uint32_t> old(slots_.empty() ? 16 : 2 * slots_.size(), kEmpty);
      old.swap(slots_);
      for (const uint32_t held : old) {
        if (held != kEmpty) place(hashOf(held), held);
      }
    }
    place(hash, index);
    ++count_;
  }

 private:
  // No list a run keeps reaches four billion entries: its entries alone would fill hundreds of
  // gigabytes first.
  static constexpr uint32_t kEmpty = UINT32_MAX;

  void place(uint64_t hash, uint32_t index) {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at] != kEmpty)
      at = (at + 1) & mask;
    slots_[at] = index;
  }

  std::vector<uint32_t> slots_;  // at most half full, so that a probe ends soon
  size_t count_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_INDEX_TABLE_H_
