// One whole run: the command line, the four passes over the source files, the report.
#ifndef DEADSYM_DRIVER_RUN_H_
#define DEADSYM_DRIVER_RUN_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "analysis/state.h"
#include "driver/long_switches.h"
#include "driver/passes.h"
#include "driver/run_cache.h"
#include "driver/run_record.h"
#include "text/file_system.h"
#include "text/line_reader.h"
#include "text/output.h"

namespace deadsym {

// What a run takes besides its command line. The defaults are those of the program.
struct RunOptions {
  // Where files are opened; null for the disk. Must outlive the run.
  FileSystem* files = nullptr;
  // The file that `out` writes to, if any: a source that is that same file is not read.
  FILE* output = nullptr;
  // Where a mistake on the command line (an unknown "--" switch or value) is told: standard
  // error for the program. Null: nowhere.
  Output* errors = nullptr;
  // The INCLUDE environment variable, if set: where includes are looked for under --masm.
  std::optional<std::string> includeVariable;
  // How lines are matched against names. Every setting gives the same output; testing every
  // record is slower, and is what the name indexes are checked against on whole projects.
  MatchingOptions matching;
  // Whether every pass reads every file of the list. Otherwise pass 2 acts on what pass 1
  // noted, and passes 1, 3 and 4 repeat an earlier reading of a file for a later reading of
  // the same, unchanged file. Both give the same output; reading is slower, and is what the
  // repeats are checked against.
  bool readEveryPass = false;
  // Passes 3 and 4 may read on two threads from this many lines on (see kTwoThreadLines);
  // 0 makes them do so whatever the machine. Either gives the same output.
  size_t twoThreadLines = kTwoThreadLines;
  // Where to count what the ways of not reading a file did; null for nowhere. Must outlive
  // the run.
  PathStats* stats = nullptr;
  // Where to hand back every record the run made and what it reported, for a caller that goes
  // on using them (the language server); null for nowhere. The run then keeps the locals it
  // found referenced too. Nothing the run prints changes.
  RunRecord* record = nullptr;
  // Where the run finds what earlier runs of the same project kept of their readings, and
  // keeps its own for later runs (the language server's runs after each edit); null for
  // nowhere. Nothing the run prints changes. Must outlive the run; one run at a time.
  RunCache* cache = nullptr;
  // Asked before each pass and each file the run's own thread reads, where set: once it says
  // true, the run reads no more (a language server's run that a newer edit made stale, whose
  // answer nobody will read). What such a run prints and records is of no use.
  std::function<bool()> stop = nullptr;
};

// Runs the tool on a command line read by parseCommandLine and writes everything to `out`.
// Returns -1 when there is no argument, -2 when no source file is named or a "--" switch is
// not known (then nothing is printed to `out`), else the number of unreferenced items
// reported. Everything a run builds is its own, so runs may follow one another in one process.
int64_t runDeadsym(const CommandLine& line, Output& out, const RunOptions& options = {});

// The same on `argv` (argv[0], the program's name, is not looked at).
int64_t runDeadsym(int argc, const char* const* argv, Output& out, const RunOptions& options = {});

// The banner that opens every run.
void printBanner(Output& out);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_RUN_H_
