// The switches that begin with "--". Each is opt-in: a run without them reads and prints
// exactly as the plain tool does.
#ifndef DEADSYM_DRIVER_LONG_SWITCHES_H_
#define DEADSYM_DRIVER_LONG_SWITCHES_H_

#include <string>
#include <vector>

#include "analysis/masm_options.h"
#include "driver/diagnostics.h"
#include "text/output.h"

namespace deadsym {

inline constexpr Format kUnrecognizedSwitch = "\n Unrecognized switch: %s";

// What the report switches ask for.
struct ReportOptions {
  ReportFormat format = ReportFormat::kText;  // --format
  bool quiet = false;                         // --quiet: no progress lines
  bool strict = false;                        // --strict: a file that cannot be read fails the run
  std::vector<std::string> keepFiles;         // --keep
  std::vector<std::string> exportFiles;       // --exports
  bool help = false;                          // --help
  bool version = false;                       // --version

  // Whether anything but the report is printed: the banner, the progress, the messages.
  bool showsProgress() const { return format == ReportFormat::kText && !quiet; }
};

struct LongSwitches {
  MasmOptions masm;
  ReportOptions report;
};

// Takes the switch argv[at], which begins with "--". A switch that always takes a value has it
// after '=' or in the next argument; one whose value is optional takes it only after '='.
// Unknown switches are reported and ignored. Returns how many arguments were used (1 or 2).
int readLongSwitch(int argc, const char* const* argv, int at, LongSwitches& switches, Output& out);

// The report switches of a command line, read before anything is printed: they decide whether
// the banner is.
ReportOptions scanReportSwitches(int argc, const char* const* argv);

// The folders of an INCLUDE variable: separated by ';', and on POSIX systems by ':' too.
std::vector<std::string> splitIncludeVariable(const std::string& value);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_LONG_SWITCHES_H_
