// An analysis state with its output in a string, and a way to run one pass of it over a text.
#ifndef DEADSYM_TESTS_SUPPORT_ANALYSIS_FIXTURE_H_
#define DEADSYM_TESTS_SUPPORT_ANALYSIS_FIXTURE_H_

#include <string>
#include <vector>

#include "analysis/state.h"
#include "gtest/gtest.h"
#include "support/temp_dir.h"
#include "text/output.h"

namespace deadsym {

class AnalysisTest : public testing::Test {
 protected:
  AnalysisTest() : out(&printed), state(out) {}
  void TearDown() override;

  // Reads `text` as the file `name` in the given pass, the way the driver does.
  void runPass(int pass, const std::string& text, const std::string& name = "t.asm");
  // Runs passes 1 to 4 over the texts, in order, as files t0.asm, t1.asm, ...
  void runAllPasses(const std::vector<std::string>& texts);

  static std::vector<std::string> names(const SymbolList& list);

  TempDir dir;
  std::string printed;
  Output out;
  AnalysisState state;
};

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_ANALYSIS_FIXTURE_H_
