// The state one run of the analysis shares between the driver and every step of a pass.
#ifndef DEADSYM_ANALYSIS_STATE_H_
#define DEADSYM_ANALYSIS_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/reference_index.h"
#include "analysis/symbol.h"
#include "text/output.h"

namespace deadsym {

// One name of the source list, with the entry whose include line added it (-1 for names from
// the command line and list files), so that include cycles can be told apart.
struct SourceFile {
  std::string name;
  int64_t includedBy = -1;
};

// Only ever appended to while a run lasts; the same name may stand in it more than once.
using SourceFileList = std::vector<SourceFile>;

// Working texts of the line being dispatched, kept here so that their storage is reused from
// line to line instead of being allocated anew.
struct LineScratch {
  std::string wholeLine;
  std::string rest;
  std::string word;
};

struct AnalysisState {
  explicit AnalysisState(Output& output) : out(output) {}

  Output& out;

  int pass = 0;
  int64_t lineNumber = 0;
  std::string currentFile;
  int64_t totalLines = 0;
  bool verbose = false;

  // These three carry over from file to file and from pass to pass: a file that ends inside
  // a structure or a procedure leaves it open for the next one.
  bool insideProc = false;
  int64_t structDepth = 0;
  std::string currentProc;

  SymbolList procsAndLabels;
  SymbolList globalVars;
  SymbolList procLocals;
  SymbolList unrefLocals;

  // Indexes over the names of the lists, so that a line is scanned once per list instead of
  // once per record. With simpleMatching every record is tested in turn instead: slower, and
  // plainly right, which is what the indexes are checked against.
  bool simpleMatching = false;
  ReferenceIndex globalIndex;
  ReferenceIndex procLabelIndex;
  ReferenceIndex localIndex;
  uint64_t procLocalsGeneration = 0;  // raised whenever procLocals is emptied

  SourceFileList sourceFiles;
  size_t currentEntry = 0;  // index in sourceFiles of the file being read

  LineScratch scratch;
};

// Releases every record, list by list, in the order the end of a run uses.
void releaseSymbols(AnalysisState& state);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_STATE_H_
