// The whole-word rule written out as plainly as it can be, for the unit tests and the fuzzer to
// check the fast versions against: uppercase copies, then every occurrence in turn.
#ifndef DEADSYM_TESTS_SUPPORT_PLAIN_MATCH_H_
#define DEADSYM_TESTS_SUPPORT_PLAIN_MATCH_H_

#include <string>
#include <string_view>

namespace deadsym {

inline bool plainContainsWord(std::string_view lineText, std::string_view wordText) {
  auto upper = [](std::string_view text) {
    std::string copy(text);
    for (char& c : copy) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return copy;
  };
  const std::string line = upper(lineText);
  const std::string word = upper(wordText);
  const std::string delimiters(" ,.[\t\r\n\f-+*/");
  for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    if (at + word.size() == line.size()) return true;
    if (delimiters.find(line[at + word.size()]) != std::string::npos) return true;
  }
  return false;
}

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_PLAIN_MATCH_H_
