// One whole run: the command line, the four passes over the source files, the report.
#ifndef DEADSYM_DRIVER_RUN_H_
#define DEADSYM_DRIVER_RUN_H_

#include <cstdint>

#include "analysis/state.h"
#include "text/line_reader.h"
#include "text/output.h"

namespace deadsym {

// Runs the tool on `argv` (argv[0], the program's name, is not looked at) and writes
// everything to `out`. Returns -1 when there is no argument, -2 when no source file is
// named, else the number of unreferenced items reported.
struct RunOptions {
  // Test every symbol against every line instead of scanning through name indexes; the
  // output is the same, only slower. For checking the indexes on whole projects.
  bool simpleMatching = false;
};

int64_t runDeadsym(int argc, const char* const* argv, Output& out, const RunOptions& options = {});

// Reads the open file of `reader` to its end: numbers, cleans and dispatches every line.
void readSourceFile(AnalysisState& state, LineReader& reader);

// The banner that opens every run.
void printBanner(Output& out);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_RUN_H_
