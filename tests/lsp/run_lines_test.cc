// The map between the run's lines and the editor's, checked against the run's own reader on
// lines of lengths around the size of one read.
#include "lsp/run_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/line_reads.h"
#include "text/line_reader.h"

namespace deadsym {
namespace {

// The lines a run reads from `text`, as it numbers them, without their line ends.
std::vector<std::string> readerLines(const std::string& text) {
  std::vector<std::string> lines = lineReads(text, kSourceReadLimit);
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
  }
  return lines;
}

// `length` bytes that differ from one place to the next, so that a piece found at another
// place of its line would not match it.
std::string longLine(size_t length, char salt) {
  std::string line;
  for (size_t i = 0; i < length; ++i)
    line += static_cast<char>('a' + (i * 7 + static_cast<size_t>(salt)) % 26);
  return line;
}

// Every run line of `text` is the reader's, and stands in the editor's lines where its bytes
// are; every byte of it maps back to it.
void expectTheReadersLines(const std::string& text, const std::string& what) {
  const RunLines lines(text);
  const std::vector<std::string> expected = readerLines(text);
  ASSERT_EQ(lines.lines().size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto number = static_cast<int64_t>(i + 1);
    const std::string_view piece = lines.lines()[i];
    EXPECT_EQ(piece, expected[i]) << what << ", line " << number;
    const EditorPlace place = lines.editorPlace(number, 0);
    ASSERT_LT(place.line, static_cast<int64_t>(lines.editorLines().size())) << what;
    const std::string_view editorLine = lines.editorLines()[static_cast<size_t>(place.line)];
    const auto at = static_cast<size_t>(editorLine.data() - text.data()) + place.offset;
    EXPECT_EQ(std::string_view(text).substr(at, piece.size()), piece)
        << what << ", line " << number;
    for (const size_t offset : {size_t{0}, piece.size() / 2, piece.size() - 1}) {
      if (offset >= piece.size() && offset != 0) continue;
      const EditorPlace byte = lines.editorPlace(number, offset);
      EXPECT_EQ(lines.runPlace(byte.line, byte.offset), (RunPlace{number, offset}))
          << what << ", line " << number << " byte " << offset;
    }
  }
}

TEST(RunLines, AreTheLinesTheRunReads) {
  struct End {
    const char* what;
    std::string end;  // the long line's end
    std::string after;
  };
  const End ends[] = {
      {"LF, a line after", "\n", "tail\n"},
      {"CR LF, a line after", "\r\n", "tail\r\n"},
      {"LF, last", "\n", ""},
      {"CR LF, last", "\r\n", ""},
      {"last, without an end", "", ""},
  };
  for (const size_t length : {1021, 1022, 1023, 1024, 1025, 1026, 2045, 2046, 2047, 2048}) {
    for (const End& end : ends) {
      expectTheReadersLines("first\n" + longLine(length, 'x') + end.end + end.after,
                            std::to_string(length) + " bytes, " + end.what);
    }
  }
  const std::pair<const char*, std::string> odd[] = {
      {"no long line", "a\r\nb\n\nc"},
      {"an empty text", ""},
      {"a byte-order mark before a long line", "\xEF\xBB\xBF" + longLine(1500, 'b') + "\nx\n"},
      {"a NUL in a short line", std::string("ab\0cd\nef\n", 9)},
      {"a NUL in a long line", longLine(1000, 'n') + '\0' + longLine(1000, 'm') + "\nx\n"},
      {"a lone CR", "a\rb\n" + longLine(1100, 'c') + "\rd\r\n"},
      {"a CR ending the line's text",
       longLine(1022, 'r') + "\r\r\n" + longLine(1021, 's') + "\r\r\nx"},
  };
  for (const auto& [what, text] : odd)
    expectTheReadersLines(text, what);
}

// A piece that is not the first of its line starts a read's length further into it, whatever
// the characters; the editor's line after a long one is the run's after all its pieces.
TEST(RunLines, MapTheRunsLinesToTheEditors) {
  const std::string text = "first\n" + longLine(2100, 'x') + "\nafter\n";
  const RunLines lines(text);
  struct Case {
    int64_t runLine;
    size_t offset;
    EditorPlace place;
  };
  const Case cases[] = {
      {1, 3, {0, 3}},     {2, 0, {1, 0}}, {3, 0, {1, 1023}}, {3, 5, {1, 1028}},
      {4, 54, {1, 2100}}, {5, 2, {2, 2}}, {9, 0, {6, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines.editorPlace(c.runLine, c.offset), c.place) << c.runLine << ":" << c.offset;
    EXPECT_EQ(lines.runPlace(c.place.line, c.place.offset), (RunPlace{c.runLine, c.offset}))
        << c.runLine << ":" << c.offset;
  }
}

}  // namespace
}  // namespace deadsym
