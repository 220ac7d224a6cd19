#include "driver/run.h"

#include <optional>
#include <string>
#include <vector>

#include "analysis/references.h"
#include "analysis/report.h"
#include "analysis/state.h"
#include "analysis/suppression.h"
#include "driver/diagnostics.h"
#include "driver/input_files.h"
#include "driver/long_switches.h"
#include "driver/passes.h"
#include "driver/switch_table.h"
#include "driver/version.h"
#include "text/encodings.h"
#include "text/line_reader.h"
#include "text/match.h"

namespace deadsym {
namespace {

constexpr Format kBanner =
    "\n%s\n deadsym: finds the procedures, labels and variables that MASM sources declare"
    "\n and never reference\n%s";
constexpr Format kUsage =
    "\n Give it the assembly source files of a project; it lists what nothing references.\n";
constexpr Format kUsageLine =
    "\nUSAGE: deadsym [-v] [@listfile] [!datatypefile] file.asm ...\n"
    "  -v             print every declaration and reference found\n"
    "  @listfile      read source file names from listfile, one per line\n"
    "  !datatypefile  read datatype names from datatypefile, one per line\n"
    "  --help         every other switch, the output formats and the exit status\n";
constexpr Format kUnrecognizedSwitch = "\n Unrecognized switch: %s";
constexpr Format kErrorOpeningList = "\nError opening list: %s";
constexpr Format kNoFiles = "\n No files to process!";
constexpr Format kTotalLines = "\nTotal lines: %d\n";
constexpr Format kVersionLine = "deadsym %s\n";
constexpr Format kErrorLine = "%s\n";
constexpr Format kErrorOpeningKeep = "\n Error opening keep file: %s";
constexpr Format kErrorOpeningExports = "\n Error opening module-definition file: %s";

// What the driver notes besides the analysis: the report switches and the files that could not
// be read, each once.
struct RunNotes {
  ReportOptions report;
  std::vector<UnreadableFile> unreadable;

  // `files` tells why.
  void unreadableFile(UnreadableFile::Kind kind, const std::string& name, FileSystem& files) {
    unreadable.push_back({kind, name, std::string(), 0, files.whyNotOpened(name)});
  }
};

// Whether the command line holds a switch of ours, one that begins with "--": only then may a
// run read or print anything but what the plain tool does.
bool hasLongSwitch(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > 2 && arg.substr(0, 2) == "--") return true;
  }
  return false;
}

// Takes the arguments in order; list and datatype files are read as soon as they are met,
// from `files`.
void readCommandLine(int argc, const char* const* argv, AnalysisState& state, FileSystem& files,
                     RunNotes& notes) {
  LongSwitches switches;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    switch (arg.empty() ? '\0' : arg[0]) {
      case '-':
        if (isLongSwitch(arg)) {
          i += readLongSwitch(argc, argv, i, switches) - 1;
        } else if (arg.size() > 1 && upperAscii(arg[1]) == 'V') {
          // Only the letter after the dash counts: "-v", "-V" and "-verbose" all switch it on.
          state.verbose = true;
        } else {
          state.out.print(kUnrecognizedSwitch, arg);
        }
        break;
      case '@': {
        std::vector<std::string> datatypeFiles;
        if (loadListFile(arg.substr(1), files, state.sourceFiles, state.datatypes, state.out,
                         &datatypeFiles) == -1) {
          state.out.print(kErrorOpeningList, arg.substr(1));
          notes.unreadableFile(UnreadableFile::kList, arg.substr(1), files);
        }
        for (const std::string& name : datatypeFiles)
          notes.unreadableFile(UnreadableFile::kDatatypes, name, files);
        break;
      }
      case '!':
        if (!loadDatatypeFile(arg.substr(1), files, state.datatypes)) {
          state.out.print(kErrorLoadingDatatypes, arg);
          notes.unreadableFile(UnreadableFile::kDatatypes, arg.substr(1), files);
        }
        break;
      default:  // a source file, an empty argument included
        state.sourceFiles.emplace_back(arg);
        break;
    }
  }
  state.masm = switches.masm;
  notes.report = switches.report;
}

// Under --masm the names of the list are looked for as include names are (a list written on
// Windows has '\' in its names), and each file is read once a pass, however often the list
// names it.
void locateListedFiles(AnalysisState& state) {
  for (SourceFile& entry : state.sourceFiles) {
    if (entry.name.empty()) continue;
    entry.name = state.includeSearch->locate(entry.name);
    const std::optional<FileIdentity> identity = state.files.identify(entry.name);
    if (identity.has_value() && !state.knownFiles.insert(*identity).second) entry.skip = true;
  }
}

}  // namespace

void printBanner(Output& out) {
  out.print(kBanner, kDashLine, kDashLine);
}

// After pass 4: what the run found, with the suppressions applied (their files read from
// `files`).
Findings gatherFindings(AnalysisState& state, FileSystem& files, RunNotes& notes) {
  std::vector<std::string> exported;
  for (const std::string& name : notes.report.exportFiles) {
    if (!loadExports(files, name, exported)) {
      state.out.print(kErrorOpeningExports, name);
      notes.unreadableFile(UnreadableFile::kExports, name, files);
    }
  }
  referenceExports(exported, state);
  std::vector<KeepEntry> keep;
  for (const std::string& name : notes.report.keepFiles) {
    if (!loadKeepFile(files, name, keep)) {
      state.out.print(kErrorOpeningKeep, name);
      notes.unreadableFile(UnreadableFile::kKeep, name, files);
    }
  }
  Findings findings;
  findings.items = unreferencedItems(state);
  applyKeepEntries(keep, findings);
  findings.unreadable = notes.unreadable;
  findings.suppressionOn = state.keepComments;
  findings.strict = notes.report.strict;
  findings.totalLines = state.totalLines;
  return findings;
}

int64_t runDeadsym(int argc, const char* const* argv, Output& out, const RunOptions& options) {
  RunNotes notes;
  const LongSwitches switches = scanLongSwitches(argc, argv);
  if (!switches.error.empty()) {
    if (options.errors != nullptr) options.errors->print(kErrorLine, switches.error);
    return -2;
  }
  notes.report = switches.report;
  if (notes.report.help) {
    printHelp(out);
    return 0;
  }
  if (notes.report.version) {
    out.print(kVersionLine, kVersion);
    return 0;
  }
  // Other formats and --quiet print the report alone: the rest goes nowhere.
  Output nowhere;
  Output& progress = notes.report.showsProgress() ? out : nowhere;
  DiskFileSystem disk(options.output);
  FileSystem& files = options.files != nullptr ? *options.files : disk;
  // Read as bytes, a UTF-16 source gives lines of nothing but NULs, and a clean report: a run
  // with a switch of ours refuses it instead, as a file it cannot read.
  const bool longSwitches = hasLongSwitch(argc, argv);
  Utf16Files refusingUtf16(files, Utf16Files::kRefuse);
  AnalysisState state(progress, longSwitches ? refusingUtf16 : files, options.matching);
  printBanner(progress);
  if (argc <= 1) {
    progress.print(kUsage);
    progress.print(kUsageLine);
    return -1;
  }
  readCommandLine(argc, argv, state, files, notes);
  if (state.masm.includes && options.includeVariable.has_value()) {
    state.masm.environmentDirs = splitIncludeVariable(*options.includeVariable);
  }
  if (state.masm.names) state.references.setWordRule(WordRule::kMasm);
  if (state.masm.includes) {
    state.includeSearch.emplace(
        files, IncludeFolders{state.masm.includeDirs, state.masm.environmentDirs, state.masm.root});
    locateListedFiles(state);
  }
  state.keepComments = state.masm.names || !notes.report.keepFiles.empty();
  state.totalLines = 0;
  int64_t result = -2;
  const bool text = notes.report.format == ReportFormat::kText;
  if (state.sourceFiles.empty()) {
    progress.print(kNoFiles);
    if (!text) {
      Findings findings = gatherFindings(state, files, notes);
      findings.analysed = false;
      printDiagnostics(findings, notes.report.format, out);
    }
  } else {
    LineReader reader(state.files);
    runPasses(
        state, reader,
        PassOptions{options.readEveryPass, options.twoThreadLines, options.stats, longSwitches},
        notes.unreadable);
    settleReferences(state);
    const Findings findings = gatherFindings(state, files, notes);
    if (text) {
      out.print(kTotalLines, state.totalLines);
      result = printReport(findings, out);
    } else {
      printDiagnostics(findings, notes.report.format, out);
      result = reportedCount(findings);
    }
    // A run that could not read all it was given must not pass for clean.
    if (notes.report.strict && !findings.unreadable.empty() && result == 0) result = 1;
  }
  return result;
}

}  // namespace deadsym
