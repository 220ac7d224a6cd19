#include "text/match.h"

namespace deadsym {
namespace {

bool equalsAtIgnoreCase(std::string_view text, size_t at, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (upperAscii(text[at + i]) != upperAscii(word[i])) return false;
  }
  return true;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && equalsAtIgnoreCase(a, 0, b);
}

bool containsIgnoreCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (equalsAtIgnoreCase(text, at, word)) return true;
  }
  return false;
}

bool containsWord(std::string_view line, std::string_view word) {
  if (word.size() > line.size()) return false;
  for (size_t at = 0; at + word.size() <= line.size(); ++at) {
    if (!equalsAtIgnoreCase(line, at, word)) continue;
    const size_t after = at + word.size();
    if (after == line.size() || isWordDelimiter(line[after])) return true;
  }
  return false;
}

}  // namespace deadsym
