/*
 * Tests loadListFile and loadDatatypeFile on in-memory files and a real directory. Each list line
 * becomes a source entry, except lines starting with '!', which load a datatype file. The result
 * counts source entries, or is -1 when the list cannot be read.
 */
#include "driver/input_files.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

using Names = std::vector<std::string>;

class InputFilesTest : public testing::Test {
 protected:
  // printed is declared before out, so it exists when out is bound to it, and it collects every
  // error the loaders print.
  InputFilesTest() : out(&printed) {}

  Names sourceNames() const {
    Names names;
    for (const auto& entry : sources)
      names.emplace_back(entry.name);
    return names;
  }
  // The names among `candidates` that the datatype table holds, in the order given.
  Names knownDatatypes(const Names& candidates) const {
    Names found;
    for (const auto& name : candidates) {
      if (datatypes.contains(name)) found.push_back(name);
    }
    return found;
  }

  MemoryFileSystem files;
  std::string printed;
  Output out;
  // Declared before sources, so it is destroyed after them.
  NamePool pool;  // what `sources` views
  SourceFileList sources;
  DatatypeTable datatypes;
};

TEST_F(InputFilesTest, ListFileEntriesInOrder) {
  files.add("t1.txt", "T1\n");
  files.add("a.lst",
            "one.asm\n\n  two.asm  \n\tthree.asm\nfour.asm ; note\n@nested.lst\n!t1.txt\n"
            "! spaced.txt\n!\n");
  // Six, because the three '!' lines load datatype files and are not counted as sources.
  EXPECT_EQ(loadListFile("a.lst", files, sources, pool, datatypes, out), 6);
  // Only surrounding spaces are trimmed: the tab, the text after ';' and the '@' line stay as
  // written, and the blank line is an empty entry.
  EXPECT_EQ(sourceNames(),
            (Names{"one.asm", "", "two.asm", "\tthree.asm", "four.asm ; note", "@nested.lst"}));
  EXPECT_EQ(knownDatatypes({"T1", "t1.txt", ""}), Names{"T1"});
  // ' spaced.txt' keeps its leading space and the bare '!' names an empty file; neither loads, so
  // each prints an error.
  EXPECT_EQ(printed,
            "\n Error loading datatypes from file:  spaced.txt"
            "\n Error loading datatypes from file: ");
}

TEST_F(InputFilesTest, ListFileOfDatatypeLinesOnlyOrMissing) {
  files.add("t.txt", "");
  files.add("types.lst", "!t.txt\n");
  EXPECT_EQ(loadListFile("types.lst", files, sources, pool, datatypes, out), 0);
  EXPECT_EQ(loadListFile("missing.lst", files, sources, pool, datatypes, out), -1);
  EXPECT_TRUE(sources.empty());
}

TEST_F(InputFilesTest, ListLineOfExactlyTheReadBound) {
  files.add("a.lst", std::string(258, 'n') + "\n!x\n");
  files.add("x", "X\n");
  // The 258-character line comes back whole, followed by an empty entry, and the '!x' line after
  // them still loads x.
  EXPECT_EQ(loadListFile("a.lst", files, sources, pool, datatypes, out), 2);
  EXPECT_EQ(sourceNames(), (Names{std::string(258, 'n'), ""}));
  EXPECT_EQ(knownDatatypes({"X", "x"}), Names{"X"});
}

TEST_F(InputFilesTest, DatatypeFileLines) {
  files.add("types.txt", "HWND ; a window\n\n; comment\nTWO WORDS\r\n" + std::string(126, 'a') +
                             "\n" + std::string(200, 'b'));
  EXPECT_TRUE(loadDatatypeFile("types.txt", files, datatypes));
  // The text after ';' and a trailing CR are dropped; lines over 126 characters are split, so the
  // last 200-character line gives 126 and 74.
  EXPECT_EQ(
      knownDatatypes({"HWND", "", "TWO WORDS", "TWO", std::string(126, 'a'), std::string(127, 'a'),
                      std::string(126, 'b'), std::string(74, 'b'), std::string(200, 'b')}),
      (Names{"HWND", "", "TWO WORDS", std::string(126, 'a'), std::string(126, 'b'),
             std::string(74, 'b')}));
  // A missing file fails, while an empty one loads.
  EXPECT_FALSE(loadDatatypeFile("missing.txt", files, datatypes));
  files.add("empty.txt", "");
  EXPECT_TRUE(loadDatatypeFile("empty.txt", files, datatypes));
}

TEST(InputFiles, DirectoriesAreNoListOrDatatypeFile) {
  TempDir dir;
  DiskFileSystem disk;
  NamePool pool;
  SourceFileList sources;
  DatatypeTable datatypes;
  std::string printed;
  Output out(&printed);
  EXPECT_EQ(loadListFile(dir.path().string(), disk, sources, pool, datatypes, out), -1);
  EXPECT_FALSE(loadDatatypeFile(dir.path().string(), disk, datatypes));
}

}  // namespace
}  // namespace deadsym
