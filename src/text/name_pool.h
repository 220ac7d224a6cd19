// The texts the records of a run view: one copy of each text that many records name (the file a
// declaration was read from, the procedure a local belongs to), and the names of the records,
// packed one after the other. A record holds views, not copies of its own.
#ifndef DEADSYM_TEXT_NAME_POOL_H_
#define DEADSYM_TEXT_NAME_POOL_H_

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/hash.h"
#include "text/index_table.h"

namespace deadsym {

class NamePool {
 public:
  NamePool() = default;
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;

  // The pool's copy of `text`, made the first time it is asked for. The view stays valid, and
  // its bytes stay NUL-terminated, for as long as the pool lives.
  std::string_view intern(std::string_view text) {
    const uint64_t hash = hashBytes(text);
    const auto matches = [&](uint32_t at) { return interned_[at] == text; };
    if (const std::optional<uint32_t> at = index_.find(hash, matches)) return interned_[*at];
    // Packed with the names keep() copies: a string of its own for each text would cost more
    // than the text (a list of a million missing files is a million texts).
    interned_.push_back(keep(text));
    index_.add(hash, static_cast<uint32_t>(interned_.size() - 1),
               [&](uint32_t at) { return hashBytes(interned_[at]); });
    return interned_.back();
  }

  // A copy of `text` of the pool's own, made every time it is asked for, with the same promise
  // as intern(). For the names of the records: mostly distinct, and so many (ten million labels)
  // that a string of their own, or an entry in the index, would cost more than the name itself.
  std::string_view keep(std::string_view text) {
    const size_t size = text.size() + 1;
    char* copy = nullptr;
    if (size > kBlock / 4) {
      // A long name gets a block of its own, and the block being filled is kept on with.
      copy = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get();
    } else {
      if (size > left_) {
        next_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlock)).get();
        left_ = kBlock;
      }
      copy = next_;
      next_ += size;
      left_ -= size;
    }
    // An empty view may hold no address at all, which memcpy must not be given.
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return {copy, text.size()};
  }

 private:
  // The texts intern() made, each once, and the table that finds them. A deque: growing, it
  // never holds two copies of itself.
  std::deque<std::string_view> interned_;
  IndexTable index_;
  // What keep() copies to: blocks of kBlock bytes, one of which is being filled from next_ on,
  // with left_ bytes to spare, and a block for each long name.
  static constexpr size_t kBlock = size_t{1} << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_NAME_POOL_H_
