// The switches that begin with "--". Each is opt-in: a run without them reads and prints
// exactly as the plain tool does.
#ifndef DEADSYM_DRIVER_LONG_SWITCHES_H_
#define DEADSYM_DRIVER_LONG_SWITCHES_H_

#include <string>
#include <string_view>
#include <vector>

#include "analysis/masm_options.h"
#include "driver/diagnostics.h"

namespace deadsym {

// How --each splits a run into programs; kNone: one program of every source, as without it.
enum class EachMode { kNone, kFolder, kList, kFile };

// What the report switches ask for.
struct ReportOptions {
  ReportFormat format = ReportFormat::kText;  // --format
  bool quiet = false;                         // --quiet: no progress lines
  bool strict = false;                        // --strict: a file that cannot be read fails the run
  std::vector<std::string> keepFiles;         // --keep
  std::vector<std::string> exportFiles;       // --exports
  std::vector<std::string> apiFiles;          // --api, each name perhaps with wildcards
  std::vector<std::string> excludes;          // --exclude
  EachMode each = EachMode::kNone;            // --each
  bool help = false;                          // --help
  bool version = false;                       // --version

  // Whether anything but the report is printed: the banner, the progress, the messages.
  bool showsProgress() const { return format == ReportFormat::kText && !quiet; }
};

struct LongSwitches {
  MasmOptions masm;
  ReportOptions report;
  // The first switch or value that is not known, as one line for standard error; empty when
  // every one is. A run with a mistake on its command line analyses nothing: a misspelt switch
  // must not pass a CI gate as a clean or a counted run.
  std::string error;
};

// Whether `arg` is one of the switches that begin with "--" (a dash alone, or two, are
// single-dash switches).
bool isLongSwitch(std::string_view arg);

// Takes the switch argv[at], which begins with "--". A switch that takes a value has it
// after '=' or in the next argument. The first mistake goes into `switches.error`. Returns how
// many arguments were used (1 or 2).
int readLongSwitch(int argc, const char* const* argv, int at, LongSwitches& switches);

// The "--" switches of a whole command line, read before anything is printed: they decide
// whether the banner is, and whether the run goes ahead at all.
LongSwitches scanLongSwitches(int argc, const char* const* argv);

// The folders of an INCLUDE variable: separated by ';', and on POSIX systems by ':' too.
std::vector<std::string> splitIncludeVariable(const std::string& value);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_LONG_SWITCHES_H_
