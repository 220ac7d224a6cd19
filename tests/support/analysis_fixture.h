// An analysis state with its output in a string, and a way to run one pass of it over a text
// held in memory. Every test of the fixture runs twice: once with every list scanned through
// its name index, however short, and once with every record tested in turn.
#ifndef DEADSYM_TESTS_SUPPORT_ANALYSIS_FIXTURE_H_
#define DEADSYM_TESTS_SUPPORT_ANALYSIS_FIXTURE_H_

#include <string>
#include <vector>

#include "analysis/state.h"
#include "gtest/gtest.h"
#include "text/file_system.h"
#include "text/output.h"

namespace deadsym {

enum class Matching { kIndexes, kEveryRecord };
void PrintTo(Matching matching, std::ostream* out);

MatchingOptions matchingOptions(Matching matching);

// The two values every suite of AnalysisTest is instantiated with, named for test output.
inline const auto kBothMatchers = testing::Values(Matching::kIndexes, Matching::kEveryRecord);
std::string matcherName(const testing::TestParamInfo<Matching>& info);

class AnalysisTest : public testing::TestWithParam<Matching> {
 protected:
  AnalysisTest() : out(&printed), state(out, files, matchingOptions(GetParam())) {}

  // Reads `text` as the file `name` in the given pass, the way the driver does.
  void runPass(int pass, const std::string& text, const std::string& name = "t.asm");
  // Runs passes 1 to 4 over the texts, in order, as files t0.asm, t1.asm, ...
  void runAllPasses(const std::vector<std::string>& texts);
  // Drops the locals of the open procedure and those judged unreferenced, between the cases of
  // a table.
  void forgetLocals();

  static std::vector<std::string> names(const SymbolList& list);

  MemoryFileSystem files;
  std::string printed;
  Output out;
  AnalysisState state;
};

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_ANALYSIS_FIXTURE_H_
