// Fuzzes the line text operations against the properties they promise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain_match.h"
#include "text/clean.h"
#include "text/match.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isSeparator(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Texts reach these operations without NUL bytes.
  const std::string text = input.substr(0, input.find('\0'));

  // cleanLine never grows a line and is idempotent.
  std::string cleaned = text;
  deadsym::cleanLine(cleaned);
  check(cleaned.size() <= text.size());
  check(cleaned.find(';') == std::string::npos);
  std::string again = cleaned;
  check(deadsym::cleanLine(again) == cleaned);

  // takeWord hands back a word without separators, and removes exactly the word and the one
  // separator after it from the cleaned line.
  std::string_view line = text;
  const std::string_view word = deadsym::takeWord(line);
  for (char c : word)
    check(!isSeparator(c) && c != ';');
  check(cleaned.compare(0, word.size(), word) == 0);
  if (word.size() == cleaned.size()) {
    check(line.empty());
  } else {
    check(isSeparator(cleaned[word.size()]));
    check(line == cleaned.substr(word.size() + 1));
  }

  // On a clean line, takeCleanWord splits exactly as takeWord does, word after word.
  std::string_view slow = cleaned;
  std::string_view fast = cleaned;
  for (int i = 0; i < 4; ++i) {
    check(deadsym::takeWord(slow) == deadsym::takeCleanWord(fast));
    check(slow == fast);
  }

  // containsWord agrees with the plain rule; the first bytes of the input give the word.
  const size_t split = size > 0 ? data[0] % 16 : 0;
  const std::string name = text.substr(0, std::min(split, text.size()));
  const std::string rest = text.substr(std::min(split, text.size()));
  check(deadsym::containsWord(rest, name) == deadsym::plainContainsWord(rest, name));
  check(deadsym::containsWord(text, name) == deadsym::plainContainsWord(text, name));

  // findEndWords agrees with two searches ignoring case.
  const deadsym::EndWords end = deadsym::findEndWords(text);
  check(end.ends == deadsym::containsIgnoreCase(text, "ENDS"));
  check(end.endp == (!end.ends && deadsym::containsIgnoreCase(text, "ENDP")));

  // trimListLine never grows the buffer's text and keeps its middle.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  const std::string trimmed = deadsym::trimListLine(buffer.data());
  check(trimmed.size() <= text.size());
  check(text.find(trimmed) != std::string::npos);
  return 0;
}
