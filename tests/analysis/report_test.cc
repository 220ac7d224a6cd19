/*
 * Tests unreferencedItems and printReport on findings filled in by hand. Records go straight into
 * the state's lists, findingsOf collects what unreferencedItems picks from them, and printReport's
 * text and returned count are compared with totalAndReport.
 */
#include "analysis/report.h"

#include <string>

#include "support/analysis_fixture.h"
#include "support/expected.h"

namespace deadsym {
namespace {

using ReportTest = AnalysisTest;

// The texts are literals, which outlive every record.
Symbol symbol(std::string_view name, int64_t refCount, bool isLabel = false,
              std::string_view procName = "") {
  Symbol s;
  s.name = name;
  s.procName = procName;
  s.refCount = refCount;
  s.line = 7;
  s.isLabel = isLabel;
  s.fileName = "f.asm";
  return s;
}

// Wraps the items that unreferencedItems picks into a Findings for printReport.
Findings findingsOf(const AnalysisState& state) {
  Findings findings;
  findings.items = unreferencedItems(state);
  return findings;
}

// Procedures and labels are listed at 0 uses and globals at exactly 1, so zero, two and Used are
// left out. Every local is listed, and an empty procedure name prints as "PROC: .". That makes
// five items.
TEST_P(ReportTest, ListsByTheRulesOfEachList) {
  state.found.procsAndLabels.push_back(symbol("P", 0));
  state.found.procsAndLabels.push_back(symbol("Used", 1));
  state.found.procsAndLabels.push_back(symbol("L", 0, true));
  state.found.globalVars.push_back(symbol("zero", 0));
  state.found.globalVars.push_back(symbol("one", 1));
  state.found.globalVars.push_back(symbol("two", 2));
  state.found.unrefLocals.push_back(symbol("loc", 0, false, ""));
  state.found.unrefLocals.push_back(symbol("loc2", 0, false, "Worker"));
  state.found.totalLines = 0;
  EXPECT_EQ(printReport(findingsOf(state), out), 5);
  EXPECT_EQ("\nTotal lines: 0\n" + printed,
            totalAndReport(0, {" FILE: f.asm LINE: 7 Proc: P.", " FILE: f.asm LINE: 7 Label: L."},
                           {" FILE: f.asm LINE: 7 VAR (global): one.",
                            " FILE: f.asm LINE: 7 VAR (local): loc PROC: .",
                            " FILE: f.asm LINE: 7 VAR (local): loc2 PROC: Worker."}));
}

TEST_P(ReportTest, NothingUnreferenced) {
  // An empty state reports nothing and returns 0.
  EXPECT_EQ(printReport(findingsOf(state), out), 0);
  EXPECT_EQ("\nTotal lines: 0\n" + printed, totalAndReport(0, {}, {}));
}

INSTANTIATE_TEST_SUITE_P(BothMatchers, ReportTest, kBothMatchers, matcherName);

}  // namespace
}  // namespace deadsym
