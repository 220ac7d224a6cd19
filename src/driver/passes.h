// The four passes over the source list. Each pass reads the files of the list in order,
// except where an earlier reading already tells what a reading would find: pass 2 works from
// what pass 1 noted, and passes 1, 3 and 4 repeat an earlier reading of a file for a later
// reading of the same, unchanged file (an include that every module names). The output is
// that of reading every file in every pass.
#ifndef DEADSYM_DRIVER_PASSES_H_
#define DEADSYM_DRIVER_PASSES_H_

#include <vector>

#include "analysis/report.h"
#include "analysis/state.h"
#include "text/line_reader.h"

namespace deadsym {

// Runs passes 1 to 4 over state.sourceFiles with `reader`. A source file that cannot be opened
// is added to `unreadable` once, with the include line that named it. With `readEveryPass`,
// every pass reads every file (see RunOptions).
void runPasses(AnalysisState& state, LineReader& reader, bool readEveryPass,
               std::vector<UnreadableFile>& unreadable);

// Reads the open file of `reader` to its end: numbers, cleans and dispatches every line.
void readSourceFile(AnalysisState& state, LineReader& reader);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_PASSES_H_
