#include "text/match.h"

namespace deadsym {
namespace {

bool equalsAtIgnoreCase(std::string_view text, size_t at, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (upperAscii(text[at + i]) != upperAscii(word[i])) return false;
  }
  return true;
}

// Calls found(at) for every place where `word` occurs in `text`, ignoring case, from the first
// on, until found returns true. Returns whether it did.
template <typename Found>
bool findIgnoreCase(std::string_view text, std::string_view word, Found&& found) {
  if (word.size() > text.size()) return false;
  if (word.empty()) {  // the empty word occurs everywhere, the end of the text included
    for (size_t at = 0; at <= text.size(); ++at) {
      if (found(at)) return true;
    }
    return false;
  }
  // Most places fail on their first byte; compare the rest only where that one matches.
  const char first = upperAscii(word[0]);
  const std::string_view tail = word.substr(1);
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (upperAscii(text[at]) == first && equalsAtIgnoreCase(text, at + 1, tail) && found(at)) {
      return true;
    }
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

}  // namespace deadsym
