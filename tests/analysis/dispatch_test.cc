/*
 * Tests, each run with both matchers, of how lines are dispatched over the passes. They cover a
 * procedure and its locals in passes 3 and 4, the structure depth that ENDS lines lower and that
 * carries over files and passes, ENDP lines of procedures whose names hold 'ends', global
 * variables, and ENDP outside pass 3.
 */
#include "analysis/dispatch.h"

#include <string>
#include <vector>

#include "support/analysis_fixture.h"
#include "text/datatypes.h"

namespace deadsym {
namespace {

using Names = std::vector<std::string>;
using DispatchTest = AnalysisTest;

TEST_P(DispatchTest, FourLineProcedureInPassesThreeAndFour) {
  const std::string text = "Foo PROC\nLOCAL a:DWORD\nmov a, 1\nFoo ENDP\n";
  state.settings.verbose = true;
  runPass(3, text);
  EXPECT_EQ(printed,
            "\n Found/Entering procedure: Foo\n Found local variable: a at line 2."
            "\n Local variable referenced: a");
  // ENDP in pass 3 leaves the procedure and drops its locals; a stays out of unrefLocals because
  // 'mov a, 1' named it. currentProc still holds Foo afterwards.
  EXPECT_FALSE(state.at.standing.insideProc);
  EXPECT_TRUE(state.found.procLocals.records().empty());
  EXPECT_TRUE(state.found.unrefLocals.empty());  // a was referenced, and released
  EXPECT_EQ(state.at.standing.currentProc, "Foo");
  printed.clear();
  // Pass 4 prints nothing here, and Foo, which no line names, keeps a count of 0.
  runPass(4, text);
  EXPECT_EQ(printed, "");
  ASSERT_EQ(state.found.procsAndLabels.size(), 1u);
  EXPECT_EQ(state.found.procsAndLabels[0].refCount, 0);
}

TEST_P(DispatchTest, StructureDepthCarriesOverFilesAndPasses) {
  // One structure never closed: depth 1 after pass 1, 2 after pass 2, so pass 3 sees no
  // global variable, but still procedures, labels and locals. Pass 4, which declares nothing,
  // leaves the depth as pass 3 did.
  runAllPasses({"POINT STRUCT\n x DWORD ?\n", "g DWORD 0\nF proc\nLOCAL v:DWORD\nL:\n"});
  // Passes 1 and 2 each raised the depth by one and pass 3 raised it once more, so the final value
  // is 3.
  EXPECT_EQ(state.at.standing.structDepth, 3);
  EXPECT_TRUE(state.found.globalVars.empty());
  EXPECT_EQ(names(state.found.procsAndLabels), (Names{"F", "L"}));
  EXPECT_EQ(names(state.found.procLocals.records()), (Names{"v"}));
}

TEST_P(DispatchTest, EndsLinesLowerTheDepthOnlyAboveZero) {
  state.at.pass = 2;
  const struct {
    int depthBefore;
    std::string line;
    int depthAfter;
  } cases[] = {
      {1, "POINT ENDS", 0}, {0, "_DATA ENDS", 0}, {1, "_DATA ENDS", 0},
      {1, "x ENDSX", 1},    {2, "ends", 1},       {1, "AppendStr ENDP", 1},
  };
  // An ENDS line lowers the depth by one only above zero, while 'x ENDSX' and 'AppendStr ENDP'
  // leave it as it was.
  for (const auto& c : cases) {
    state.at.standing.structDepth = c.depthBefore;
    runPass(2, c.line + "\n");
    EXPECT_EQ(state.at.standing.structDepth, c.depthAfter) << c.line;
  }
}

TEST_P(DispatchTest, ProcedureWhoseNameHoldsEndsIsNeverClosed) {
  runPass(3,
          "SendString proc\nLOCAL s:DWORD\nSendString endp\n"
          "Next proc\nLOCAL n:DWORD\nmov n, s\nNext endp\n");
  // s stayed in the open list over Next, was named there, and both were judged at 'Next endp'.
  EXPECT_FALSE(state.at.standing.insideProc);
  EXPECT_TRUE(state.found.procLocals.records().empty());
  EXPECT_TRUE(state.found.unrefLocals.empty());
  // 'AppendStr' holds 'ends' as well, so this ENDP leaves Third open and t still recorded.
  runPass(3, "Third proc\nLOCAL t:DWORD\nAppendStr ENDP\n");
  EXPECT_TRUE(state.at.standing.insideProc);
  EXPECT_EQ(names(state.found.procLocals.records()), (Names{"t"}));
}

TEST_P(DispatchTest, GlobalVariableTest) {
  state.datatypes.append("POINT");
  runPass(3,
          "count DWORD 0\n"
          "inc DWORD PTR [esi]\n"
          "push dword ptr [ebx]\n"
          "pt POINT <>\n"
          "pt2 point <>\n"
          "buf db 64 dup(0)\n"
          "STRUCT DWORD 0\n"
          "ends\n"
          "S struct\n"
          "x DWORD ?\n"
          "S ends\n"
          "y DWORD ?\n");
  // 'inc DWORD PTR' and 'push dword ptr' are not recorded, nor is 'point' for the appended 'POINT'
  // or the name STRUCT. x, inside S, is skipped, while y after 'S ends' is kept.
  EXPECT_EQ(names(state.found.globalVars), (Names{"count", "pt", "buf", "y"}));
}

TEST_P(DispatchTest, EndpOutsidePassThreeOrOutsideAProcedureChangesNothing) {
  state.at.standing.insideProc = true;
  for (int pass : {1, 2, 4})
    runPass(pass, "Foo ENDP\n");
  // ENDP changes insideProc only in pass 3.
  EXPECT_TRUE(state.at.standing.insideProc);
  state.at.standing.insideProc = false;
  // Outside a procedure, the LOCAL is not recorded and the ENDP has nothing to close.
  runPass(3, "LOCAL x:DWORD\nFoo ENDP\n");
  EXPECT_TRUE(state.found.procLocals.records().empty());
}

INSTANTIATE_TEST_SUITE_P(BothMatchers, DispatchTest, kBothMatchers, matcherName);

}  // namespace
}  // namespace deadsym
