/*
 * Tests, run once with each matcher, of the declarations pass 3 finds: procedures, labels, global
 * variables, and LOCAL lists, including where LOCAL counts and how continued LOCAL lines are
 * numbered. Each test feeds text through runPass and checks the names recorded in state.found, the
 * standing state and, when verbose, the printed trace.
 */
#include "analysis/declarations.h"

#include <string>
#include <vector>

#include "support/analysis_fixture.h"

namespace deadsym {
namespace {

using Names = std::vector<std::string>;
using DeclarationsTest = AnalysisTest;

TEST_P(DeclarationsTest, ProceduresAndLabels) {
  state.settings.verbose = true;
  runPass(3,
          "WinMain proc hInst:HINSTANCE, hPrevInst:HINSTANCE\n"
          "Foo PROTO :DWORD\n"
          "Start:\n"
          "Next: mov eax, 1\n"
          "Again::\n"
          "total: dd 0\n"
          ":\n");
  // A line of only ':' gives a label with an empty name, and 'total: dd 0' is both a global
  // variable (kept with its colon) and a label.
  EXPECT_EQ(names(state.found.procsAndLabels),
            (Names{"WinMain", "Start", "Next", "Again", "total", ""}));
  EXPECT_EQ(names(state.found.globalVars), (Names{"total:"}));
  EXPECT_TRUE(state.found.procLocals.records().empty());
  // Labels after a procedure leave it current.
  EXPECT_EQ(state.at.standing.currentProc, "WinMain");
  EXPECT_TRUE(state.found.procsAndLabels[1].isLabel);
  EXPECT_FALSE(state.found.procsAndLabels[0].isLabel);
  // The global variable of a line is printed, with its line number, before the label on the same
  // line.
  EXPECT_EQ(printed,
            "\n Found/Entering procedure: WinMain\n Found label: Start\n Found label: Next"
            "\n Found label: Again\n Found global variable: total: at line 6"
            "\n Found label: total\n Found label: ");
}

TEST_P(DeclarationsTest, LabelOpensTheDoorToLocals) {
  runPass(3, "LOCAL early:DWORD\nStart:\nLOCAL late:DWORD\n");
  EXPECT_TRUE(state.at.standing.insideProc);
  // The LOCAL before any label is not recorded; after Start: sets insideProc, the later one is,
  // with an empty procName since no procedure was entered.
  EXPECT_EQ(names(state.found.procLocals.records()), (Names{"late"}));
  EXPECT_EQ(state.found.procLocals.records()[0].procName, "");
}

// A name runs to the first ':' or '[' or to the end, commas and a space before the colon included,
// so 'LOCAL a, b' gives one name. A tab after the keyword separates like a space, a carriage
// return gives one empty name, and a bare LOCAL gives none.
TEST_P(DeclarationsTest, LocalListItems) {
  const struct {
    std::string line;
    Names locals;
  } cases[] = {
      {"LOCAL hWnd:DWORD, rc:RECT, buffer[64]:BYTE", {"hWnd", "rc", "buffer"}},
      {"LOCAL a:DWORD, b[4]:BYTE", {"a", "b"}},
      {"LOCAL x", {"x"}},
      {"LOCAL hDC :DWORD", {"hDC "}},
      {"LOCAL a, b", {"a, b"}},
      {"LOCAL a, b:DWORD", {"a, b"}},
      {"local\ta:DWORD,b:DWORD", {"a", "b"}},
      {"LOCAL\rx:DWORD", {""}},
      {"LOCAL", {}},
  };
  for (const auto& c : cases) {
    // Each case starts with no locals and inside a procedure, so it is judged alone.
    forgetLocals();
    state.at.standing.insideProc = true;
    runPass(3, c.line + "\n");
    EXPECT_EQ(names(state.found.procLocals.records()), c.locals) << c.line;
  }
}

// A line ending in a comma, even before a comment, goes on to the next. Each item keeps its own
// line (10, 11, 12), and 'b:DWORD' and 'c:DWORD' are not taken for labels.
TEST_P(DeclarationsTest, ContinuationLinesAreNumberedAndNeverDispatched) {
  state.settings.verbose = true;
  state.at.standing.insideProc = true;
  state.at.standing.currentProc = "P";
  runPass(3,
          "\n\n\n\n\n\n\n\n\n"
          "LOCAL a:DWORD,\n"
          "b:DWORD, ; more\n"
          "  c:DWORD\n"
          "mov eax, 1\n"
          "d:\n");
  EXPECT_EQ(names(state.found.procLocals.records()), (Names{"a", "b", "c"}));
  EXPECT_EQ(state.found.procLocals.records()[1].line, 11);
  EXPECT_EQ(state.found.procLocals.records()[2].line, 12);
  EXPECT_EQ(state.found.procLocals.records()[2].procName, "P");
  EXPECT_EQ(state.at.lineNumber, 14);
  EXPECT_EQ(printed,
            "\n Found local variable: a at line 10.\n Found local variable: b at line 11."
            "\n Found local variable: c at line 12.\n Found label: d");
}

TEST_P(DeclarationsTest, ContinuationAtTheEndOfTheFileOrBeforeABlankLine) {
  state.at.standing.insideProc = true;
  // With the comma at the end of the file, nothing follows, so one local and a count of 1.
  runPass(3, "LOCAL a:DWORD,");
  EXPECT_EQ(names(state.found.procLocals.records()), (Names{"a"}));
  EXPECT_EQ(state.at.lineNumber, 1);
  forgetLocals();
  runPass(3, "LOCAL a:DWORD,\n\nx:\n");
  EXPECT_EQ(names(state.found.procLocals.records()), (Names{"a", ""}));
  EXPECT_EQ(state.found.procLocals.records()[1].line, 2);
  EXPECT_EQ(names(state.found.procsAndLabels), (Names{"x"}));
}

INSTANTIATE_TEST_SUITE_P(BothMatchers, DeclarationsTest, kBothMatchers, matcherName);

}  // namespace
}  // namespace deadsym
