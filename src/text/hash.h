// A short hash of a byte string for the open-addressing tables of names: tables that a line's
// words are looked up in many times a line, where a general-purpose hash costs more than the
// lookup it serves.
#ifndef DEADSYM_TEXT_HASH_H_
#define DEADSYM_TEXT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/match.h"
#include "text/swar.h"

namespace deadsym {

// A hash of strings that a map keyed by std::string takes a view to look up with, without
// copying it into a string first.
struct StringViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Eight bytes a step: the names of a project are some 10 to 30 bytes long, and a step a byte
// makes every byte wait on the multiplication before it. Each step folds the high half of the
// product into the low one, which the tables take their slot from.
inline uint64_t hashBytes(std::string_view text) {
  uint64_t hash = text.size() * 0x9E3779B97F4A7C15ULL;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    hash = (hash ^ swar::load(text.data() + at)) * 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 32;
  }
  for (; at < text.size(); ++at)
    hash = (hash ^ static_cast<unsigned char>(text[at])) * 0x100000001B3ULL;
  hash = (hash ^ (hash >> 29)) * 0x94D049BB133111EBULL;
  return hash ^ (hash >> 32);
}

// The hash of `word` with its letters a to z in upper case, as names compare where the case of
// letters is ignored; `folded` is a buffer the caller keeps, so that a word costs no allocation.
inline uint64_t foldedHash(std::string_view word, std::string& folded) {
  folded.assign(word);
  for (char& c : folded)
    c = upperAscii(c);
  return hashBytes(folded);
}

}  // namespace deadsym

#endif  // DEADSYM_TEXT_HASH_H_
