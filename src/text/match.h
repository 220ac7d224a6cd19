// Comparing words and names without regard to the case of the letters A to Z. No other
// byte is folded: bytes from 0x80 up compare as they are.
#ifndef DEADSYM_TEXT_MATCH_H_
#define DEADSYM_TEXT_MATCH_H_

#include <array>
#include <string_view>
#include <vector>

namespace deadsym {

inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The characters after which a name still counts as a whole word.
inline constexpr std::string_view kWordDelimiters = " ,.[\t\r\n\f-+*/";

// A table, since the name index asks this of every byte of a line.
inline constexpr std::array<bool, 256> kIsWordDelimiter = [] {
  std::array<bool, 256> table{};
  for (char c : kWordDelimiters)
    table[static_cast<unsigned char>(c)] = true;
  return table;
}();

inline bool isWordDelimiter(char c) {
  return kIsWordDelimiter[static_cast<unsigned char>(c)];
}

// How a name must stand in a line to be a whole word there.
enum class WordRule {
  // Followed by the end of the line or a word delimiter; what stands before is not looked at.
  kPlain,
  // As MASM reads a line (--masm): followed also by ']', ')' or '>' ('[hMemory]', 'addr
  // Name)', '<Name>'), and not preceded by a character that can be part of a name, so that
  // 'myCount' holds no 'Count'.
  kMasm,
};

// Characters that can be part of a MASM name.
inline bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '@' || c == '$' || c == '?';
}

// Whether `c` may follow a name that stands as a whole word.
inline bool endsWord(char c, WordRule rule) {
  return isWordDelimiter(c) || (rule == WordRule::kMasm && (c == ']' || c == ')' || c == '>'));
}

// Whether the occurrence of a name at `at` in `line` starts a word.
inline bool startsWord(std::string_view line, size_t at, WordRule rule) {
  return rule == WordRule::kPlain || at == 0 || !isNameChar(line[at - 1]);
}

// Inline: the dispatch compares the first words of every line with a handful of keywords,
// and most comparisons end at the lengths.
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// True if `text` holds `word` anywhere, ignoring case, also inside a longer word.
bool containsIgnoreCase(std::string_view text, std::string_view word);

// The place of the first occurrence of `word` in `text`, exactly as written, or npos; in time
// linear in the two lengths whatever the bytes, unlike a plain search, which can take their
// product ('aaaa...ab' in a line of a's). `failure` is working memory, kept by the caller so
// that repeated searches reuse it.
size_t findLinear(std::string_view text, std::string_view word, std::vector<uint32_t>& failure);

// Which of ENDS and ENDP a line holds, ignoring case, also inside longer words.
struct EndWords {
  bool ends = false;
  bool endp = false;  // looked for only while no ENDS is found: false when `ends` is true
};

// One scan for both words, since every line of every pass is tested for them. Most lines
// hold no E, N and D in a row, which is tested at eight places at once.
EndWords findEndWords(std::string_view line);

// True if `word` occurs in `line`, ignoring case, at a place followed by the end of the line
// or by a word delimiter. What stands before the occurrence is never looked at, so 'count'
// is found in 'xcount,' but not in 'countdown'. The empty word is found in every line.
bool containsWord(std::string_view line, std::string_view word);

// The same by either rule.
bool containsWord(std::string_view line, std::string_view word, WordRule rule);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_MATCH_H_
