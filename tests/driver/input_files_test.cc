#include "driver/input_files.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/temp_dir.h"
#include "text/datatypes.h"

namespace deadsym {
namespace {

class InputFilesTest : public testing::Test {
 protected:
  InputFilesTest() : out(&printed), cwd(dir.path()) {}
  void TearDown() override { datatypeTable().clear(); }

  std::vector<std::string> sourceNames() const {
    std::vector<std::string> names;
    for (const auto& entry : sources)
      names.push_back(entry.name);
    return names;
  }

  TempDir dir;
  std::string printed;
  Output out;
  ScopedCurrentPath cwd;
  SourceFileList sources;
};

using Names = std::vector<std::string>;

TEST_F(InputFilesTest, ListFileEntriesInOrder) {
  dir.write("t1.txt", "T1\n");
  dir.write("a.lst",
            "one.asm\n\n  two.asm  \n\tthree.asm\nfour.asm ; note\n@nested.lst\n!t1.txt\n"
            "! spaced.txt\n!\n");
  EXPECT_EQ(loadListFile("a.lst", sources, out), 6);
  EXPECT_EQ(sourceNames(),
            (Names{"one.asm", "", "two.asm", "\tthree.asm", "four.asm ; note", "@nested.lst"}));
  EXPECT_EQ(datatypeTable().entries(), Names{"T1"});
  EXPECT_EQ(printed,
            "\n Error loading datatypes from file:  spaced.txt"
            "\n Error loading datatypes from file: ");
}

TEST_F(InputFilesTest, ListFileOfDatatypeLinesOnlyOrMissing) {
  dir.write("t.txt", "");
  dir.write("types.lst", "!t.txt\n");
  EXPECT_EQ(loadListFile("types.lst", sources, out), 0);
  EXPECT_EQ(loadListFile("missing.lst", sources, out), -1);
  EXPECT_EQ(loadListFile(".", sources, out), -1);
  EXPECT_TRUE(sources.empty());
}

TEST_F(InputFilesTest, ListLineOfExactlyTheReadBound) {
  dir.write("a.lst", std::string(258, 'n') + "\n!x\n");
  dir.write("x", "X\n");
  EXPECT_EQ(loadListFile("a.lst", sources, out), 2);
  EXPECT_EQ(sourceNames(), (Names{std::string(258, 'n'), ""}));
  EXPECT_EQ(datatypeTable().entries(), Names{"X"});
}

TEST_F(InputFilesTest, DatatypeFileLines) {
  dir.write("types.txt", "HWND ; a window\n\n; comment\nTWO WORDS\r\n" + std::string(126, 'a') +
                             "\n" + std::string(200, 'b'));
  EXPECT_TRUE(loadDatatypeFile("types.txt"));
  EXPECT_EQ(datatypeTable().entries(), (Names{"HWND", "", "", "TWO WORDS", std::string(126, 'a'),
                                              "", std::string(126, 'b'), std::string(74, 'b')}));
  EXPECT_FALSE(loadDatatypeFile("missing.txt"));
  EXPECT_FALSE(loadDatatypeFile("."));
  dir.write("empty.txt", "");
  EXPECT_TRUE(loadDatatypeFile("empty.txt"));
}

}  // namespace
}  // namespace deadsym
