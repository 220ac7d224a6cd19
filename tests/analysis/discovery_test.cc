/*
 * Tests of the discovery passes: removeAngleBrackets alone; EQU and '=' aliases learnt as
 * datatypes in pass 2; structures learnt as datatypes in pass 1; and INCLUDE lines in pass 1. An
 * INCLUDE line appends a source file unless the name leads to the entry being read or to one of
 * its includers. Alias and cycle tests run once with each matcher.
 */
#include "analysis/discovery.h"

#include <string>
#include <vector>

#include "support/analysis_fixture.h"
#include "text/datatypes.h"

namespace deadsym {
namespace {

using Names = std::vector<std::string>;

TEST(RemoveAngleBrackets, EachBracketTakesItsIndexPlusOneCharacters) {
  const struct {
    std::string given, expected;
  } cases[] = {
      {"<DWORD>", "DWORD"}, {"DWORD", "DWORD"}, {"<DWORD", "DWORD"}, {"A<B>", "A"},
      {"AB<CD>EF", "AB"},   {"<<B>>", "B"},     {"<>", ""},          {"", ""},
  };
  // A fresh copy per case, since removeAngleBrackets changes the word in place.
  for (const auto& c : cases) {
    std::string word = c.given;
    removeAngleBrackets(word);
    EXPECT_EQ(word, c.expected) << c.given;
  }
}

using DiscoveryTest = AnalysisTest;

// The names among `candidates` that the table holds, in the order given.
Names known(const DatatypeTable& table, const Names& candidates) {
  Names found;
  for (const auto& name : candidates) {
    // Kept in the order of the candidates, so the expected lists can be written as plain literals.
    if (table.contains(name)) found.push_back(name);
  }
  return found;
}

TEST_P(DiscoveryTest, EquAliasesOfDatatypes) {
  state.settings.verbose = true;
  runPass(2,
          "HANDLE EQU <DWORD>\n"
          "H2 = DWORD\n"
          "TEN EQU 10\n"
          "X =<BYTE>\n"
          "P1 EQU <P2>\n"
          "P2 EQU <HANDLE>\n"
          "PB EQU <DWORD PTR>\n"
          "T TEXTEQU <DWORD>\n"
          "hwnd equ <Hwnd>\n");
  // An alias is learnt only when its target is already a datatype, and only the first word of the
  // target counts ('PB = DWORD'). TEN is a number, P1 comes before P2 is known, T uses TEXTEQU,
  // and 'Hwnd' is not in the table; 'X =<BYTE>' has no target word (see the next tests).
  EXPECT_EQ(known(state.datatypes, {"HANDLE", "H2", "TEN", "X", "P1", "P2", "PB", "T", "hwnd"}),
            (Names{"HANDLE", "H2", "P2", "PB"}));
  EXPECT_EQ(printed,
            "\n Found EQU'd datatype: HANDLE = DWORD\n Found EQU'd datatype: H2 = DWORD"
            "\n Found EQU'd datatype: P2 = HANDLE\n Found EQU'd datatype: PB = DWORD");
}

TEST_P(DiscoveryTest, AnAliasOfAnAliasIsLearntOnlyAfterIt) {
  // Pass 2 reads the lines once, in order: P1 is met before P2 is learnt, while Q1 follows Q2.
  runPass(2, "P1 EQU <P2>\nP2 EQU <DWORD>\nQ2 EQU <DWORD>\nQ1 EQU <Q2>\n");
  EXPECT_EQ(known(state.datatypes, {"P1", "P2", "Q2", "Q1"}), (Names{"P2", "Q2", "Q1"}));
}

TEST_P(DiscoveryTest, AliasWithoutTargetNeedsAnEmptyTableEntry) {
  runPass(2, "X =<BYTE>\n");
  EXPECT_FALSE(isDatatype(state.datatypes, "X"));
  // With the empty name in the table, the empty target of 'X =<BYTE>' is a datatype, so the same
  // line is now learnt.
  state.datatypes.append("");
  runPass(2, "X =<BYTE>\n");
  EXPECT_TRUE(isDatatype(state.datatypes, "X"));
}

TEST_P(DiscoveryTest, StructuresBecomeDatatypesInPassOne) {
  state.settings.verbose = true;
  runPass(1,
          "\n\n\nPOINT STRUCT\n x DWORD ?\n Inner union\n a db ?\n Inner ends\nPOINT ENDS\n"
          "DWORD STRUCT\nDWORD ends\nSTRUCT\nends\n");
  // The name before STRUCT or UNION is added at any depth, 'DWORD STRUCT' is reported as added
  // too, and a nameless STRUCT adds nothing. Fields such as x and a are not added, and the ENDS
  // lines bring the depth back to 0.
  EXPECT_EQ(known(state.datatypes, {"POINT", "x", "Inner", "a", "DWORD", "STRUCT", ""}),
            (Names{"POINT", "Inner", "DWORD"}));
  EXPECT_EQ(printed,
            "\n Adding datatype: POINT at line 4\n Adding datatype: Inner at line 6"
            "\n Adding datatype: DWORD at line 10");
  EXPECT_EQ(state.at.standing.structDepth, 0);
}

TEST_P(DiscoveryTest, IncludeLinesAppendTheirNameAsWritten) {
  state.sourceFiles = {SourceFile(state.names, "t.asm")};
  runPass(1,
          "INCLUDE macros.inc\ninclude \"q.inc\" ; quoted\nincludelib kernel32.lib\n"
          "; include hidden.inc\ninclude <windows.inc>\ninclude\n");
  // The name is kept as written, quotes and angle brackets included, up to a comment. includelib
  // and a commented-out include add nothing, and a bare include appends an empty name.
  EXPECT_EQ(printed,
            "\n Including file: macros.inc\n Including file: \"q.inc\""
            "\n Including file: <windows.inc>\n Including file: ");
  ASSERT_EQ(state.sourceFiles.size(), 5u);
  EXPECT_EQ(state.sourceFiles[1].name, "macros.inc");
  EXPECT_EQ(state.sourceFiles[2].name, "\"q.inc\"");
  EXPECT_EQ(state.sourceFiles[3].name, "<windows.inc>");
  EXPECT_EQ(state.sourceFiles[4].name, "");
  // Each new entry records the entry being read, 0 here, as its includer.
  EXPECT_EQ(state.sourceFiles[4].includedBy, 0);
}

TEST_P(DiscoveryTest, IncludeCyclesAlongTheChainOfIncluders) {
  // a.asm (0) included b.inc (1), which included c.inc (2), now being read.
  state.sourceFiles = {SourceFile(state.names, "a.asm"), SourceFile(state.names, "b.inc", 0),
                       SourceFile(state.names, "c.inc", 1), SourceFile(state.names, "d.inc")};
  state.at.currentEntry = 2;
  // A cycle is a name met on the chain from entry 2 through its includedBy links to 1 and then 0.
  // d.inc is listed but not on that chain, so it is appended again, and 'A.ASM' is not matched to
  // 'a.asm'.
  runPass(1, "include c.inc\ninclude a.asm\ninclude b.inc\ninclude d.inc\ninclude A.ASM\n");
  EXPECT_EQ(printed,
            "\n Including file: c.inc - INCLUDE CYCLE, SKIPPED!"
            "\n Including file: a.asm - INCLUDE CYCLE, SKIPPED!"
            "\n Including file: b.inc - INCLUDE CYCLE, SKIPPED!"
            "\n Including file: d.inc\n Including file: A.ASM");
  ASSERT_EQ(state.sourceFiles.size(), 6u);
  EXPECT_EQ(state.sourceFiles[4].name, "d.inc");
  EXPECT_EQ(state.sourceFiles[5].name, "A.ASM");
}

TEST_P(DiscoveryTest, IncludeCyclesWhateverTheSpellingOfTheName) {
  // x.asm (0) is being read; './x.asm' and 'X.ASM' are other names of the same file, as
  // another spelling of a path or a case-blind file system makes them.
  files.add("x.asm", "");
  files.link("./x.asm", "x.asm");
  files.link("X.ASM", "x.asm");
  files.add("y.asm", "");
  state.sourceFiles = {SourceFile(state.names, "x.asm")};
  // Entry 0 needs the identity of x.asm so that the linked spellings can be matched to it by
  // identity rather than by name.
  state.sourceFiles[0].setIdentity(files.identify("x.asm"));
  runPass(1, "include ./x.asm\ninclude X.ASM\ninclude y.asm\ninclude missing.inc\n", "x.asm");
  EXPECT_EQ(printed,
            "\n Including file: ./x.asm - INCLUDE CYCLE, SKIPPED!"
            "\n Including file: X.ASM - INCLUDE CYCLE, SKIPPED!"
            "\n Including file: y.asm\n Including file: missing.inc");
  // Only y.asm and missing.inc are appended; a name with no file behind it is taken like any
  // other.
  ASSERT_EQ(state.sourceFiles.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(BothMatchers, DiscoveryTest, kBothMatchers, matcherName);

}  // namespace
}  // namespace deadsym
