// Tests on eight bytes of a line at once, in one 64-bit word. Short lines are the rule in
// assembly sources, so these replace byte loops where a line has runs to skip (column padding,
// the letters of a word) rather than calls into the C library, whose set-up costs more than a
// line of 20 bytes takes to walk.
#ifndef DEADSYM_TEXT_SWAR_H_
#define DEADSYM_TEXT_SWAR_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace deadsym::swar {

// The first byte of a line is the lowest byte of the word loaded from it.
static_assert(std::endian::native == std::endian::little);

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = kOnes * 0x80;

// The eight bytes at `p`.
inline uint64_t load(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// `byte` in all eight places.
constexpr uint64_t repeat(unsigned char byte) {
  return kOnes * byte;
}

// The high bit of every byte of `word` that is below `limit` (at most 0x80) is set, and of
// no byte before the first such byte; bytes after it may be flagged wrongly (a borrow runs
// on). So the first flagged byte is always a true one.
constexpr uint64_t bytesBelow(uint64_t word, unsigned char limit) {
  return (word - repeat(limit)) & ~word & kHighBits;
}

// The bytes of `word` that are zero, flagged as bytesBelow flags them.
constexpr uint64_t zeroBytes(uint64_t word) {
  return bytesBelow(word, 1);
}

// The place (0 to 7) of the first flagged byte. REQUIRES: flags != 0.
inline size_t firstFlagged(uint64_t flags) {
  return static_cast<size_t>(std::countr_zero(flags)) / 8;
}

}  // namespace deadsym::swar

#endif  // DEADSYM_TEXT_SWAR_H_
