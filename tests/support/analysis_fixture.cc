#include "support/analysis_fixture.h"

#include "driver/run.h"
#include "text/datatypes.h"
#include "text/line_reader.h"

namespace deadsym {

void AnalysisTest::TearDown() {
  datatypeTable().clear();
}

void AnalysisTest::runPass(int pass, const std::string& text, const std::string& name) {
  dir.write(name, text);
  state.pass = pass;
  state.lineNumber = 0;
  state.currentFile = name;
  LineReader reader;
  ASSERT_TRUE(reader.open((dir.path() / name).string()));
  readSourceFile(state, reader);
}

void AnalysisTest::runAllPasses(const std::vector<std::string>& texts) {
  for (int pass = 1; pass <= 4; ++pass) {
    for (size_t i = 0; i < texts.size(); ++i) {
      runPass(pass, texts[i], "t" + std::to_string(i) + ".asm");
    }
  }
}

std::vector<std::string> AnalysisTest::names(const SymbolList& list) {
  std::vector<std::string> result;
  for (const auto& symbol : list)
    result.push_back(symbol->name);
  return result;
}

}  // namespace deadsym
