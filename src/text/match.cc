#include "text/match.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/swar.h"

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

size_t findLinear(std::string_view text, std::string_view word, std::vector<uint32_t>& failure) {
  if (word.empty()) return 0;
  if (word.size() > text.size()) return std::string_view::npos;
  // Knuth-Morris-Pratt: failure[k] is the length of the longest proper prefix of the first k + 1
  // bytes of the word that is also a suffix of them.
  failure.assign(word.size(), 0);
  for (size_t k = 1, matched = 0; k < word.size(); ++k) {
    while (matched > 0 && word[k] != word[matched])
      matched = failure[matched - 1];
    if (word[k] == word[matched]) ++matched;
    failure[k] = static_cast<uint32_t>(matched);
  }
  for (size_t at = 0, matched = 0; at < text.size(); ++at) {
    while (matched > 0 && text[at] != word[matched])
      matched = failure[matched - 1];
    if (text[at] == word[matched]) ++matched;
    if (matched == word.size()) return at + 1 - word.size();
  }
  return std::string_view::npos;
}

EndWords findEndWords(std::string_view line) {
  EndWords found;
  const char* text = line.data();
  auto endAt = [&](size_t at) {  // REQUIRES: 'END' in some case at `at`, a byte after it
    const char fourth = upperAscii(text[at + 3]);
    if (fourth == 'S') found.ends = true;
    if (fourth == 'P') found.endp = true;
    return found.ends;
  };
  if (line.size() < 4) return found;
  const size_t lastStart = line.size() - 4;
  size_t at = 0;
  // Setting bit 0x20 of every byte maps 'E' and 'e', and those alone, to 'e'; so a place
  // where the three words XOR to zero holds 'END' in some case. The zero test can flag
  // bytes after a true place wrongly, so each flagged place is checked again.
  const uint64_t lower = swar::repeat(0x20);
  for (; at + 8 <= lastStart + 1; at += 8) {  // eight places, all with a fourth byte
    const uint64_t diff = ((swar::load(text + at) | lower) ^ swar::repeat('e')) |
                          ((swar::load(text + at + 1) | lower) ^ swar::repeat('n')) |
                          ((swar::load(text + at + 2) | lower) ^ swar::repeat('d'));
    for (uint64_t hits = swar::zeroBytes(diff); hits != 0; hits &= hits - 1) {
      const size_t place = at + swar::firstFlagged(hits);
      if (equalsAtIgnoreCase(line, place, "END") && endAt(place)) {
        found.endp = false;
        return found;
      }
    }
  }
  for (; at <= lastStart; ++at) {
    if (equalsAtIgnoreCase(line, at, "END") && endAt(at)) {
      found.endp = false;
      return found;
    }
  }
  return found;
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
