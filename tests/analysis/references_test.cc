/*
 * Tests isReference against a table of lines, then runs whole-analysis cases over both matchers.
 * These check the counts for globals, procedures and labels, the verbose lines printed for each
 * counted use, locals judged at the end of their procedure, and ReferenceTape recording and
 * replaying counts up to its bound.
 */
#include "analysis/references.h"

#include <string>
#include <vector>

#include "analysis/is_reference.h"
#include "support/analysis_fixture.h"

namespace deadsym {
namespace {

// Each row gives a line, a name, whether the label check applies, and the expected answer. The
// last two rows use a name with a trailing space, which matches only where the line also has that
// space after it.
TEST(IsReference, ExactSearchThenWholeWord) {
  const struct {
    std::string text, name;
    bool isLabel, expected;
  } cases[] = {
      {"mov eax, Count", "Count", false, true},
      {"mov Count, eax", "Count", false, true},
      {"mov eax, [Count+4]", "Count", false, true},
      {"lea esi, Count.x", "Count", false, true},
      {"mov eax, [Count]", "Count", false, false},
      {"mov eax, (Count)", "Count", false, false},
      {"mov eax, COUNT", "Count", false, false},
      {"mov eax, Counter", "Count", false, false},
      {"mov eax, xCount", "Count", false, true},
      {"mov Counter, COUNT", "Count", false, true},
      {"jmp Next", "Next", true, true},
      {"Next:", "Next", true, false},
      {"Next: jmp Next", "Next", true, false},
      {"Next: jmp Next", "Next", false, true},  // no ':' check for a procedure
      {"jmp Next", "Next", false, true},
      {"Next", "Next", true, true},
      {":x", "", true, false},
      {"x", "", true, true},
      {"push hDC", "hDC ", false, false},
      {"mov eax, hDC + 4", "hDC ", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isReference(c.text, c.name, c.isLabel), c.expected)
        << c.text << " / " << c.name << (c.isLabel ? " (label)" : "");
  }
}

using ReferencesTest = AnalysisTest;

// Each line counts a name at most once, and the defining line counts too. So once gets only 1,
// because "[once]" is not a whole-word use, and thrice gets 1 for its definition plus 1 for each
// of the two lines that name it twice.
TEST_P(ReferencesTest, GlobalsCountEveryLineOnce) {
  runAllPasses(
      {"once DWORD 0\ntwice DWORD 0\nthrice DWORD 0\nmov twice, eax\n"
       "add thrice, thrice\nsub thrice, thrice\nmov eax, [once]\n"});
  ASSERT_EQ(state.found.globalVars.size(), 3u);
  EXPECT_EQ(state.found.globalVars[0].refCount, 1);
  EXPECT_EQ(state.found.globalVars[1].refCount, 2);
  EXPECT_EQ(state.found.globalVars[2].refCount, 3);
}

TEST_P(ReferencesTest, ProcedureLinesAndDefinitionsDoNotCount) {
  state.settings.verbose = true;
  runAllPasses(
      {"Foo PROTO :DWORD\nFoo PROC\nFoo ENDP\nBar proc\ncall Foo\ninvoke Foo, 1\n"
       "push offset Foo\ncall [Foo]\nNext: jmp Next\nBar endp\njmp Bar\n"});
  ASSERT_EQ(state.found.procsAndLabels.size(), 3u);
  EXPECT_EQ(state.found.procsAndLabels[0].refCount, 3);
  EXPECT_EQ(state.found.procsAndLabels[1].refCount, 1);
  EXPECT_EQ(state.found.procsAndLabels[2].refCount, 0);
  EXPECT_NE(printed.find("\n Procedure referenced: Foo at line 5"
                         "\n Procedure referenced: Foo at line 6"
                         "\n Procedure referenced: Foo at line 7"
                         "\n Procedure referenced: Bar at line 11"),
            std::string::npos);
}

// A procedure and a label that share a name are two records, and "jmp Foo" counts once for each.
TEST_P(ReferencesTest, ProcedureAndLabelOfOneNameAreTwoRecords) {
  state.settings.verbose = true;
  runAllPasses({"Foo proc\nFoo endp\nFoo:\njmp Foo\n"});
  ASSERT_EQ(state.found.procsAndLabels.size(), 2u);
  EXPECT_EQ(state.found.procsAndLabels[0].refCount, 1);
  EXPECT_EQ(state.found.procsAndLabels[1].refCount, 1);
  EXPECT_NE(printed.find("\n Procedure referenced: Foo at line 4"
                         "\n Label referenced: Foo at line 4"),
            std::string::npos);
}

// Only pass 3 runs. In P, last is used on its endp line. Q's local is named "hDC " with a space,
// which "push hDC" at the end of its line does not match. R never ends, so its local is still
// pending.
TEST_P(ReferencesTest, LocalsAreJudgedAtTheEndOfTheirProcedure) {
  runPass(3,
          "P proc\nLOCAL used:DWORD, unused:DWORD, last:DWORD\nmov used, 1\n"
          "P endp last\n"
          "Q proc\nLOCAL hDC :DWORD\npush hDC\nQ endp\n"
          "R proc\nLOCAL open:DWORD\n");
  EXPECT_EQ(names(state.found.unrefLocals), (std::vector<std::string>{"unused", "hDC "}));
  EXPECT_EQ(state.found.unrefLocals[0].procName, "P");
  EXPECT_EQ(state.found.unrefLocals[1].procName, "Q");
  EXPECT_EQ(names(state.found.procLocals.records()), (std::vector<std::string>{"open"}));
}

TEST_P(ReferencesTest, EachProcedureIsSearchedForItsOwnLocalsOnly) {
  // Two procedures in a row, the second with as many locals as the first: an index left over
  // from the first would still answer for the names of the first.
  std::string text;
  for (const std::string proc : {"First", "Second"}) {
    text += proc + " proc\n";
    for (int i = 0; i < 10; ++i)
      text += "LOCAL " + proc + std::to_string(i) + ":DWORD\n";
    // Each procedure uses its even locals and names the other's odd ones.
    const std::string other = proc == "First" ? "Second" : "First";
    for (int i = 0; i < 10; i += 2)
      text += "mov " + proc + std::to_string(i) + ", " + other + std::to_string(i + 1) + "\n";
    text += proc + " endp\n";
  }
  runPass(3, text);
  // The odd locals of both procedures stay unreferenced, because only the other procedure names
  // them.
  EXPECT_EQ(names(state.found.unrefLocals),
            (std::vector<std::string>{"First1", "First3", "First5", "First7", "First9", "Second1",
                                      "Second3", "Second5", "Second7", "Second9"}));
}

TEST_P(ReferencesTest, EndOfProcedureLineIsSearchedForItsLocals) {
  // The local x is named only on the endp line, which still counts as a use.
  runPass(3, "P proc\nLOCAL x:DWORD\nP endp x\n");
  EXPECT_TRUE(state.found.unrefLocals.empty());
}

INSTANTIATE_TEST_SUITE_P(BothMatchers, ReferencesTest, kBothMatchers, matcherName);

// A tape adds again what a reading counted, through the index or record by record, and is
// given up rather than grown past its bound.
TEST_P(ReferencesTest, TapesRepeatCountsUpToTheirBound) {
  // Sets up the global g that the counts below add to.
  runPass(3, "g DWORD 0\n");
  ReferenceTape tape;
  state.references.record(&tape);
  state.references.countGlobals("mov eax, g", state.found.globalVars);
  state.references.record(nullptr);
  state.references.countGlobals("mov eax, g", state.found.globalVars);
  // The recorded count, the unrecorded one and the replayed one make 3.
  state.references.repeat(tape);
  settleReferences(state);
  EXPECT_EQ(state.found.globalVars[0].refCount, 3);
  EXPECT_FALSE(tape.full());

  ReferenceTape big;
  state.references.record(&big);
  // One count more than kBound recorded lines, so the tape gives up.
  for (size_t k = 0; k <= ReferenceTape::kBound; ++k)
    state.references.countGlobals("g", state.found.globalVars);
  state.references.record(nullptr);
  EXPECT_TRUE(big.full());
}

}  // namespace
}  // namespace deadsym
