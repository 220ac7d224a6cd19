// The switches that begin with "--". Each is opt-in: a run without them reads and prints
// exactly as the plain tool does.
#ifndef DEADSYM_DRIVER_LONG_SWITCHES_H_
#define DEADSYM_DRIVER_LONG_SWITCHES_H_

#include <string>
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
  bool reach = false;                         // --reach: what entry points reach is live
  std::vector<std::string> entries;           // --entry
  std::vector<std::string> why;               // --why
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

// A command line read once, before anything is printed or read: its "--" switches decide
// whether the banner is printed and whether the run goes ahead at all, and a run takes its
// other arguments one by one, in their order.
struct CommandLine {
  std::vector<std::string> arguments;  // as given, without the program's name
  LongSwitches switches;
  // The arguments that are neither a "--" switch nor a switch's value, in their order: source
  // names, "@list" and "!datatype" files, single-dash switches.
  std::vector<std::string> plain;
  // Whether a switch of ours is on the line: only then may a run read or print anything but
  // what the plain tool does.
  bool hasLongSwitch = false;
};

// Reads `arguments` (without the program's name). A switch that takes a value has it after
// '=' or in the next argument; the first mistake goes into `switches.error`.
CommandLine parseCommandLine(std::vector<std::string> arguments);

// The folders of an INCLUDE variable: separated by ';', and on POSIX systems by ':' too.
std::vector<std::string> splitIncludeVariable(const std::string& value);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_LONG_SWITCHES_H_
