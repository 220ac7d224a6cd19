/*
 * Helpers behind the AnalysisTest fixture. Each Matching value becomes MatchingOptions and a
 * printable name for parameterised suites. runPass places one in-memory text in the file system
 * and reads it through readSourceFile, with the pass, line number and current file set first, then
 * settles references. runAllPasses calls it pass by pass over every text.
 */
#include "support/analysis_fixture.h"

#include "analysis/references.h"
#include "driver/read_source.h"
#include "text/line_reader.h"

namespace deadsym {

MatchingOptions matchingOptions(Matching matching) {
  MatchingOptions options;
  // With smallList at 0, no list is short enough to skip its name index, so every lookup goes
  // through the index.
  if (matching == Matching::kIndexes) options.smallList = 0;
  if (matching == Matching::kEveryRecord) options.testEveryRecord = true;
  return options;
}

// GoogleTest finds this PrintTo by argument lookup, and matcherName reuses it, so parameterised
// test names end in "Indexes" or "EveryRecord".
void PrintTo(Matching matching, std::ostream* out) {
  *out << (matching == Matching::kIndexes ? "Indexes" : "EveryRecord");
}

std::string matcherName(const testing::TestParamInfo<Matching>& info) {
  return testing::PrintToString(info.param);
}

void AnalysisTest::runPass(int pass, const std::string& text, const std::string& name) {
  files.add(name, text);
  state.at.pass = pass;
  // The line number restarts at 0 on each call, so line counts are per text and per pass.
  state.at.lineNumber = 0;
  state.at.currentFile = state.names.intern(name);
  LineReader reader(files);
  ASSERT_TRUE(reader.open(name));
  readSourceFile(state, reader);
  settleReferences(state);  // as the driver does after pass 4, so that tests read the counts
}

void AnalysisTest::runAllPasses(const std::vector<std::string>& texts) {
  // Passes form the outer loop, so every file is read in pass 1 before any is read in pass 2. Two
  // texts give eight runPass calls in all.
  for (int pass = 1; pass <= 4; ++pass) {
    for (size_t i = 0; i < texts.size(); ++i) {
      runPass(pass, texts[i], "t" + std::to_string(i) + ".asm");
    }
  }
}

void AnalysisTest::forgetLocals() {
  // close takes the references and the list of unreferenced locals. Clearing that list afterwards
  // means the next table case starts with none of the previous case's locals reported.
  state.found.procLocals.close(state.references, state.found.unrefLocals);
  state.found.unrefLocals.clear();
}

std::vector<std::string> AnalysisTest::names(const SymbolList& list) {
  std::vector<std::string> result;
  for (const auto& symbol : list)
    result.emplace_back(symbol.name);
  return result;
}

}  // namespace deadsym
