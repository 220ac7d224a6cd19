#include "text/match.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace deadsym {
namespace {

bool equalsAtIgnoreCase(std::string_view text, size_t at, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (upperAscii(text[at + i]) != upperAscii(word[i])) return false;
  }
  return true;
}

// Calls found(at) for places where `word` occurs in `text`, ignoring case, until found returns
// true; returns whether it did. Every place is tried, though not always from left to right.
template <typename Found>
bool findIgnoreCase(std::string_view text, std::string_view word, Found&& found) {
  if (word.size() > text.size()) return false;
  if (word.empty()) {  // the empty word occurs everywhere, the end of the text included
    for (size_t at = 0; at <= text.size(); ++at) {
      if (found(at)) return true;
    }
    return false;
  }
  const char first = upperAscii(word[0]);
  const std::string_view tail = word.substr(1);
  const size_t lastStart = text.size() - word.size();
  auto tryAt = [&](size_t at) {
    return upperAscii(text[at]) == first && equalsAtIgnoreCase(text, at + 1, tail) && found(at);
  };
  size_t at = 0;
  if (first >= 'A' && first <= 'Z') {
    // Eight bytes at a time: with bit 0x20 set in every byte, a letter and only that letter
    // matches in either case. The zero-byte test below can flag a byte after a true match
    // wrongly; tryAt checks every flagged place properly.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    const uint64_t pattern = kOnes * static_cast<unsigned char>(first | 0x20);
    for (; at + 8 <= lastStart + 1; at += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, text.data() + at, 8);
      const uint64_t diff = (bytes | (kOnes * 0x20)) ^ pattern;
      for (uint64_t hits = (diff - kOnes) & ~diff & (kOnes * 0x80); hits != 0; hits &= hits - 1) {
        if (tryAt(at + std::countr_zero(hits) / 8)) return true;
      }
    }
  }
  for (; at <= lastStart; ++at) {
    if (tryAt(at)) return true;
  }
  return false;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && equalsAtIgnoreCase(a, 0, b);
}

bool containsIgnoreCase(std::string_view text, std::string_view word) {
  return findIgnoreCase(text, word, [](size_t) { return true; });
}

bool containsWord(std::string_view line, std::string_view word) {
  return findIgnoreCase(line, word, [&](size_t at) {
    const size_t after = at + word.size();
    return after == line.size() || isWordDelimiter(line[after]);
  });
}

bool containsWord(std::string_view line, std::string_view word, WordRule rule) {
  if (rule == WordRule::kPlain) return containsWord(line, word);
  return findIgnoreCase(line, word, [&](size_t at) {
    const size_t after = at + word.size();
    return (after == line.size() || endsWord(line[after], rule)) && startsWord(line, at, rule);
  });
}

}  // namespace deadsym
