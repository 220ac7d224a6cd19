#include "text/line_reader.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/line_reads.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

using namespace std::string_literals;

using Reads = std::vector<std::string>;

TEST(LineReader, ReadsLikeAWindowsTextModeLineRead) {
  EXPECT_EQ(lineReads("", 1023), Reads{});
  EXPECT_EQ(lineReads("a\nb", 1023), (Reads{"a\n", "b"}));
  EXPECT_EQ(lineReads("a\r\nb\r\n", 1023), (Reads{"a\n", "b\n"}));
  EXPECT_EQ(lineReads("a\r\r\nb\rc\r", 1023), (Reads{"a\r\n", "b\rc\r"}));
  EXPECT_EQ(lineReads("\n\n", 1023), (Reads{"\n", "\n"}));
  EXPECT_EQ(lineReads("ab\0cd\nef\n"s, 1023), (Reads{"ab", "ef\n"}));
  EXPECT_EQ(lineReads("\0\0\0\n"s, 1023), (Reads{
                                              "",
                                          }));
  EXPECT_EQ(lineReads("abcdefg\n", 3), (Reads{"abc", "def", "g\n"}));
  EXPECT_EQ(lineReads("abc\n", 3), (Reads{"abc", "\n"}));
  // The limit counts the text after CR LF became LF.
  EXPECT_EQ(lineReads("ab\r\n", 3), (Reads{"ab\n"}));
}

// What Notepad writes first: no part of the first line, in either kind of read.
TEST(LineReader, AByteOrderMarkAtTheStartIsPassedOver) {
  EXPECT_EQ(lineReads("\xEF\xBB\xBFinclude a.inc\n", 1023), (Reads{"include a.inc\n"}));
  EXPECT_EQ(lineReads("\xEF\xBB\xBF", 1023), Reads{});
  EXPECT_EQ(lineReads("\xEF\xBBx\n", 1023), (Reads{"\xEF\xBBx\n"}));
  // Only at the start of the file.
  EXPECT_EQ(lineReads("a\n\xEF\xBB\xBF\n", 1023), (Reads{"a\n", "\xEF\xBB\xBF\n"}));
}

// Keep and module-definition files are read a whole line at a time, however long.
TEST(LineReader, WholeLines) {
  const auto lines = [](const std::string& bytes) {
    MemoryFileSystem files;
    files.add("f", bytes);
    LineReader reader(files);
    EXPECT_TRUE(reader.open("f"));
    Reads all;
    for (std::string line; reader.readLine(&line);)
      all.push_back(line);
    return all;
  };
  const std::string longLine(kReadBufferSize + 5000, 'x');
  EXPECT_EQ(lines("\xEF\xBB\xBF" + longLine + "b.asm:Foo\r\nnext"),
            (Reads{longLine + "b.asm:Foo", "next"}));
  EXPECT_EQ(lines("a\0b\nc\r\n\n"s), (Reads{"a", "c", ""}));
  EXPECT_EQ(lines(""), Reads{});
}

TEST(LineReader, LongLinesArriveInPieces) {
  const Reads reads = lineReads(std::string(2500, 'x') + "\nnext\n", kSourceReadLimit);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].size(), 1023u);
  EXPECT_EQ(reads[1].size(), 1023u);
  EXPECT_EQ(reads[2], std::string(454, 'x') + "\n");
  EXPECT_EQ(reads[3], "next\n");
}

TEST(LineReader, CarriageReturnsAndNulsAcrossBufferRefills) {
  // Random runs of text, CR, LF, CR LF and NUL over several buffer refills, so that CR LF
  // pairs fall on the boundaries between two reads from the file and on the limit of a read.
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < 1100 * 1024) {
    static const char* const pieces[] = {"x", "\r", "\n", "\r\n", "\r\r\n", "abcdefgh", "y"};
    const size_t piece = random() % 8;
    bytes += piece == 7 ? (random() % 64 == 0 ? "\0"s : "z"s) : pieces[piece];
  }
  std::string translated;  // what a Windows text-mode read delivers
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    translated += bytes[i];
  }
  for (size_t limit : {size_t{1023}, size_t{3}}) {
    Reads expected;
    for (size_t at = 0; at < translated.size();) {
      size_t length = std::min(translated.find('\n', at) - at + 1, limit);
      length = std::min(length, translated.size() - at);
      const std::string read = translated.substr(at, length);
      expected.push_back(read.substr(0, read.find('\0')));
      at += length;
    }
    EXPECT_EQ(lineReads(bytes, limit), expected) << limit;
  }
}

TEST(LineReader, MissingFilesAndDirectoriesCannotBeOpened) {
  TempDir dir;
  DiskFileSystem disk;
  LineReader reader(disk);
  EXPECT_FALSE(reader.open((dir.path() / "missing").string()));
  EXPECT_FALSE(reader.open(dir.path().string()));
  EXPECT_FALSE(reader.open(""));
  std::string_view text;
  EXPECT_FALSE(reader.read(10, &text));
}

}  // namespace
}  // namespace deadsym
