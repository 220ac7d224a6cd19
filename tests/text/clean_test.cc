/*
 * Tests of the line-splitting helpers cleanLine, takeWord, takeCleanWord and trimListLine. The
 * cases show the helpers' shared idea of a blank: space, tab and line feed, but not carriage
 * return, form feed or vertical tab.
 */
#include "text/clean.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

// Everything from the first ';' is a comment, wherever it stands. Only spaces, tabs and line feeds
// are trimmed. Each case cleans the same string twice, so the second call sees the first call's
// result and must leave it unchanged.
TEST(CleanLine, RemovesCommentAndSurroundingBlanks) {
  const struct {
    std::string given, expected;
  } cases[] = {
      {"  mov eax, 1 ; x\n", "mov eax, 1"},
      {"\tcall Foo\t\t\n", "call Foo"},
      {"x dd ? ;; a ; b", "x dd ?"},
      {"; only a comment\n", ""},
      {"   ; indented comment", ""},
      {" \t \n", ""},
      {"", ""},
      {"Start:\r\n", "Start:\r"},  // a carriage return is no blank here
      {"\r", "\r"},
      {"\fx\v", "\fx\v"},
      {"msg db 'a;b', 0", "msg db 'a"},  // nothing protects a ';' inside quotes
  };
  for (const auto& c : cases) {
    std::string line = c.given;
    EXPECT_EQ(cleanLine(line), c.expected) << "given: " << c.given;
    EXPECT_EQ(cleanLine(line), c.expected) << "cleaning twice changes nothing: " << c.given;
  }
}

// Leading blanks are skipped, and a word ends at a blank or a CR. Exactly one separator is
// consumed, so "x  dd  ?" leaves " dd  ?". A comma stays in its word ("eax,"), and a leading CR
// gives an empty word and is consumed.
TEST(TakeWord, SplitsOffTheFirstWordAndOneSeparator) {
  const struct {
    std::string line, word, rest;
  } cases[] = {
      {"  mov eax, 1 ; x", "mov", "eax, 1"},
      {"eax, 1", "eax,", "1"},
      {"1", "1", ""},
      {"x  dd  ?", "x", " dd  ?"},
      {" dd  ?", "dd", " ?"},
      {"mov eax,ebx", "mov", "eax,ebx"},
      {"Start:", "Start:", ""},
      {"", "", ""},
      {"    ", "", ""},
      {"a\rb c", "a", "b c"},
      {"\rabc", "", "abc"},
  };
  for (const auto& c : cases) {
    std::string_view rest = c.line;
    const std::string_view word = takeWord(rest);
    EXPECT_EQ(word, c.word) << "line: " << c.line;
    EXPECT_EQ(rest, c.rest) << "line: " << c.line;
  }
}

// takeCleanWord is checked against takeWord on cleanView's output, four words deep. The check runs
// past the last word and also compares what each leaves behind.
TEST(TakeWord, OnCleanLinesTheFastSplitAgrees) {
  for (const char* text : {"  count \t DWORD\t\t0 ; a counter", "a\rb c", "\rabc", "x  dd  ?",
                           "one", "", "   ", "LOCAL\ta:DWORD, b\n", "\t\tlead\r\rtwo"}) {
    std::string_view slow = cleanView(text);
    std::string_view fast = slow;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(takeCleanWord(fast), takeWord(slow)) << text << " word " << i;
      EXPECT_EQ(fast, slow) << text << " word " << i;
    }
  }
}

TEST(TakeWord, ThreeCallsGiveTheFirstThreeWords) {
  std::string_view line = "  count \t DWORD\t\t0 ; a counter";
  EXPECT_EQ(takeWord(line), "count");
  EXPECT_EQ(takeWord(line), "DWORD");
  EXPECT_EQ(takeWord(line), "0");
  // Once the line is used up, takeWord keeps returning an empty word.
  EXPECT_EQ(takeWord(line), "");
}

// Only spaces and line feeds are trimmed: a tab, a CR and a ';' stay. The 300-byte buffer holds
// the longest case with its terminator, since trimListLine works on a writable C string.
TEST(TrimListLine, TrimsBlanksAndLineFeedsOnly) {
  const struct {
    std::string given, expected;
  } cases[] = {
      {"  file1.asm  \n", "file1.asm"},
      {"!types.txt\n", "!types.txt"},
      {"\tfile1.asm\n", "\tfile1.asm"},
      {"file1.asm \r\n", "file1.asm \r"},
      {" \n", ""},
      {"", ""},
      {"a.asm ;x\t", "a.asm ;x\t"},
  };
  for (const auto& c : cases) {
    char buffer[300];
    std::strcpy(buffer, c.given.c_str());
    EXPECT_EQ(std::string(trimListLine(buffer)), c.expected) << "given: " << c.given;
  }
}

}  // namespace
}  // namespace deadsym
