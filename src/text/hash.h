// A short hash of a byte string for the open-addressing tables of names: tables that a line's
// words are looked up in many times a line, where a general-purpose hash costs more than the
// lookup it serves.
#ifndef DEADSYM_TEXT_HASH_H_
#define DEADSYM_TEXT_HASH_H_

#include <cstdint>
#include <string_view>

namespace deadsym {

inline uint64_t hashBytes(std::string_view text) {
  uint64_t hash = text.size();
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  return hash ^ (hash >> 29);
}

}  // namespace deadsym

#endif  // DEADSYM_TEXT_HASH_H_
