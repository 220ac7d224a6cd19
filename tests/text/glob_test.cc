#include "text/glob.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

struct GlobCase {
  const char* pattern;
  const char* name;
  bool ignoreCase;
  bool whole;  // globMatches
  bool tail;   // globMatchesTail
};

TEST(Glob, MatchesAsWritten) {
  const GlobCase cases[] = {
      // Either separator on either side.
      {"inc/*.inc", "inc/lib.inc", false, true, true},
      {"inc/*.inc", "inc\\lib.inc", false, true, true},
      {"inc\\*.inc", "inc/lib.inc", false, true, true},
      // '*' and '?' stay within a folder name; '**' crosses folders.
      {"inc/*.inc", "inc/sub/lib.inc", false, false, false},
      {"inc/?.inc", "inc/a.inc", false, true, true},
      {"inc/?.inc", "inc/ab.inc", false, false, false},
      {"inc?a.inc", "inc/a.inc", false, false, false},
      {"extern/**", "extern/zlib/deflate.asm", false, true, true},
      {"extern/**", "extern", false, false, false},
      {"extern/**/*.asm", "extern/a.asm", false, true, true},
      {"extern/**/*.asm", "extern\\x\\y\\a.asm", false, true, true},
      {"extern/**/*.asm", "extern/x/a.inc", false, false, false},
      {"**.asm", "a/b/c.asm", false, true, true},
      {"*", "", false, true, true},
      // The tail: a part of the name that begins after a separator.
      {"extern/**", "..\\app\\extern\\z.asm", false, false, true},
      {"extern/**", "myextern/z.asm", false, false, false},
      {"lib.inc", "inc/lib.inc", false, false, true},
      // Case: ignored under --masm only, but a drive letter always.
      {"Inc/*.INC", "inc/lib.inc", false, false, false},
      {"Inc/*.INC", "inc/lib.inc", true, true, true},
      {"C:\\lib\\*.inc", "c:/lib/x.inc", false, true, true},
      {"C:\\Lib\\*.inc", "c:/lib/x.inc", false, false, false},
      {"C:\\Lib\\*.inc", "c:/lib/x.inc", true, true, true},
      // Many stars take time in the lengths, not a choice at each.
      {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false,
       false},
  };
  for (const GlobCase& c : cases) {
    EXPECT_EQ(globMatches(c.pattern, c.name, c.ignoreCase), c.whole)
        << c.pattern << " on " << c.name;
    EXPECT_EQ(globMatchesTail(c.pattern, c.name, c.ignoreCase), c.tail)
        << c.pattern << " on " << c.name;
  }
}

TEST(Glob, ExpandsOverTheFiles) {
  MemoryFileSystem files;
  for (const char* name :
       {"inc/a.inc", "inc/b.inc", "inc/b.asm", "inc/sub/c.inc", "inc/sub/deep/d.inc", "main.asm"}) {
    files.add(name, "x");
  }
  EXPECT_EQ(expandGlob(files, "inc/*.inc", false),
            (std::vector<std::string>{"inc/a.inc", "inc/b.inc"}));
  EXPECT_EQ(
      expandGlob(files, "inc\\**\\*.inc", false),
      (std::vector<std::string>{"inc/a.inc", "inc/b.inc", "inc/sub/c.inc", "inc/sub/deep/d.inc"}));
  EXPECT_EQ(expandGlob(files, "*.asm", false), (std::vector<std::string>{"main.asm"}));
  EXPECT_EQ(expandGlob(files, "inc/*.INC", true),
            (std::vector<std::string>{"inc/a.inc", "inc/b.inc"}));
  EXPECT_TRUE(expandGlob(files, "none/*.inc", false).empty());
  // A name without wildcards is the name, read or not.
  EXPECT_EQ(expandGlob(files, "gone.inc", false), (std::vector<std::string>{"gone.inc"}));
}

}  // namespace
}  // namespace deadsym
