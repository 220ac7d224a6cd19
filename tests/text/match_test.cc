/*
 * Checks the matching helpers against hand-picked cases and against simple references on random
 * text: containsWord keeps a whole-word rule, containsIgnoreCase and equalsIgnoreCase fold only
 * the ASCII letters, findLinear agrees with std::string_view::find, and findEndWords reports ENDS
 * before ENDP.
 */
#include "text/match.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/plain_match.h"

namespace deadsym {
namespace {

// The rule these cases show: the word, with ASCII letters folded, counts only when the line's end
// or a delimiter follows it, whatever stands before it, so 'xcount' matches and so does the second
// 'count' in 'counter, count'; an empty word matches every line.
TEST(ContainsWord, FollowsTheWholeWordRule) {
  const struct {
    std::string line, word;
    bool expected;
  } cases[] = {
      {"mov eax, count", "count", true},
      {"count dd 0", "count", true},
      {"MOV EAX, Count+4", "count", true},
      {"lea esi, count[4]", "count", true},
      {"mov eax, [count]", "count", false},
      {"mov eax, (count)", "count", false},
      {"count: nop", "count", false},
      {"x = count<", "count", false},
      {"mov eax, countdown", "count", false},
      {"inc xcount", "count", true},
      {"counter, count", "count", true},
      {"AAA,", "AA", true},
      {"Foo endp", "ENDP", true},
      {"mov eax, ct", "count", false},
      {"any line", "", true},
      {"", "", true},
      {"", "x", false},
      {"mov \xC4x, 1", "\xE4X", false},  // bytes from 0x80 up are not folded
      {"mov \xC4x, 1", "\xC4X", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(containsWord(c.line, c.word), c.expected) << c.line << " / " << c.word;
  }
  // Each of these bytes ends a word when it follows one; none of the bytes in the next loop does,
  // the vertical tab among them.
  for (char delimiter : std::string(" ,.[\t\r\n\f-+*/")) {
    EXPECT_TRUE(containsWord(std::string("x") + delimiter, "x")) << int(delimiter);
  }
  for (char other : std::string("]):=<>'\"a0_\v")) {
    EXPECT_FALSE(containsWord(std::string("x") + other, "x")) << int(other);
  }
}

TEST(ContainsWord, WorksOnTextsOfAnyLength) {
  const std::string name(300, 'n');
  // The 300-letter name ends the text in the first case; in the second a trailing 'y' breaks the
  // rule.
  EXPECT_TRUE(containsWord(std::string(5000, 'x') + name, name));
  EXPECT_FALSE(containsWord(std::string(5000, 'x') + name + "y", name));
}

std::string upper(std::string text) {
  for (char& c : text)
    c = upperAscii(c);
  return text;
}

TEST(ContainsWord, AgreesWithThePlainRuleOnRandomTexts) {
  // A fixed seed makes every run test the same texts.
  std::mt19937 random(3);
  // Characters whose codes differ by 0x20 from letters or from each other ('@' and '`', '['
  // and '{', bytes above 0x80) check that only the letters a to z are folded.
  const std::string alphabet = "eEnNdDsSpP@`[{ ,:\xC5\xE5";
  for (int i = 0; i < 20000; ++i) {
    std::string line(random() % 40, ' ');
    for (char& c : line)
      c = alphabet[random() % alphabet.size()];
    // Words of zero to three bytes, so the empty word is tried too.
    std::string word(random() % 4, ' ');
    for (char& c : word)
      c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(containsWord(line, word), plainContainsWord(line, word)) << line << " / " << word;
    ASSERT_EQ(containsIgnoreCase(line, word), upper(line).find(upper(word)) != std::string::npos)
        << line << " / " << word;
    std::vector<uint32_t> failure;
    ASSERT_EQ(findLinear(line, word, failure), std::string_view(line).find(word))
        << line << " / " << word;
    const EndWords end = findEndWords(line);
    // ENDS is checked first: endp is expected only where ENDP appears and ENDS does not.
    const bool ends = upper(line).find("ENDS") != std::string::npos;
    ASSERT_EQ(end.ends, ends) << line;
    ASSERT_EQ(end.endp, !ends && upper(line).find("ENDP") != std::string::npos) << line;
  }
}

TEST(EqualsIgnoreCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(equalsIgnoreCase("Struct", "STRUCT"));
  EXPECT_FALSE(equalsIgnoreCase("structure", "struct"));
  EXPECT_FALSE(equalsIgnoreCase("[", "{"));  // 0x5B and 0x7B differ by 32 but are no letters
  EXPECT_TRUE(containsIgnoreCase("AppendStr", "ENDS"));
  EXPECT_FALSE(containsIgnoreCase("END", "ENDS"));
}

}  // namespace
}  // namespace deadsym
