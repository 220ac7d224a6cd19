#include "driver/run.h"

#include <string>

#include "analysis/dispatch.h"
#include "analysis/masm_reading.h"
#include "analysis/references.h"
#include "analysis/report.h"
#include "analysis/state.h"
#include "driver/input_files.h"
#include "driver/long_switches.h"
#include "text/clean.h"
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
    "  !datatypefile  read datatype names from datatypefile, one per line\n";
constexpr Format kErrorOpeningList = "\nError opening list: %s";
constexpr Format kNoFiles = "\n No files to process!";
constexpr Format kPass = "\n ==== Pass %d of 4";
constexpr Format kProcessingFile = "\n Processing file: %s";
constexpr Format kErrorOpening = " - ERROR OPENING!";
constexpr Format kTotalLines = "\nTotal lines: %d\n";

// Takes the arguments in order; list and datatype files are read as soon as they are met.
void readCommandLine(int argc, const char* const* argv, AnalysisState& state) {
  FileSystem& files = state.files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    switch (arg.empty() ? '\0' : arg[0]) {
      case '-':
        if (arg.size() > 2 && arg[1] == '-') {
          i += readLongSwitch(argc, argv, i, state.masm, state.out) - 1;
        } else if (arg.size() > 1 && upperAscii(arg[1]) == 'V') {
          // Only the letter after the dash counts: "-v", "-V" and "-verbose" all switch it on.
          state.verbose = true;
        } else {
          state.out.print(kUnrecognizedSwitch, arg);
        }
        break;
      case '@':
        if (loadListFile(arg.substr(1), files, state.sourceFiles, state.datatypes, state.out) ==
            -1) {
          state.out.print(kErrorOpeningList, arg.substr(1));
        }
        break;
      case '!':
        if (!loadDatatypeFile(arg.substr(1), files, state.datatypes))
          state.out.print(kErrorLoadingDatatypes, arg);
        break;
      default:  // a source file, an empty argument included
        state.sourceFiles.emplace_back(arg);
        break;
    }
  }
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

// The list is read by index and its length looked at again before every entry: include
// lines of pass 1 append names that the same pass then reads.
void runPass(AnalysisState& state, LineReader& reader) {
  state.out.print(kPass, state.pass);
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    state.lineNumber = 0;
    state.currentEntry = i;
    // Interned: the list may grow, and its storage move, while the file is read.
    state.currentFile = state.names.intern(state.sourceFiles[i].name);
    if (state.currentFile.empty() || state.sourceFiles[i].skip) continue;
    state.masmFile = MasmFileState();
    state.out.print(kProcessingFile, state.currentFile);
    // Shown before the file is opened: if opening or reading it never ends (a FIFO without a
    // writer, a device), what was printed tells which file it is.
    state.out.flush();
    const std::string name(state.currentFile);
    if (!reader.open(name)) {
      state.out.print(kErrorOpening);
      // Under --masm its message stands once: the later passes pass it by in silence.
      if (state.masm.includes) state.sourceFiles[i].skip = true;
      continue;
    }
    if (state.pass == 1) state.sourceFiles[i].identity = state.files.identify(name);
    readSourceFile(state, reader);
    reader.close();
    if (state.pass == 1) state.totalLines += state.lineNumber;
  }
}

}  // namespace

void readSourceFile(AnalysisState& state, LineReader& reader) {
  std::string_view text;
  const bool masm = state.masm.names;
  while (reader.read(kSourceReadLimit, &text)) {
    ++state.lineNumber;
    const std::string_view line = cleanView(text);
    if (line.empty()) continue;
    if (masm && !beginMasmLine(state, line)) continue;
    dispatchLine(state, line, reader);
    if (masm) endMasmLine(state);
  }
}

void printBanner(Output& out) {
  out.print(kBanner, kDashLine, kDashLine);
}

int64_t runDeadsym(int argc, const char* const* argv, Output& out, const RunOptions& options) {
  DiskFileSystem disk(options.output);
  FileSystem& files = options.files != nullptr ? *options.files : disk;
  AnalysisState state(out, files, options.matching);
  printBanner(out);
  if (argc <= 1) {
    out.print(kUsage);
    out.print(kUsageLine);
    return -1;
  }
  readCommandLine(argc, argv, state);
  if (state.masm.includes && options.includeVariable.has_value()) {
    state.masm.environmentDirs = splitIncludeVariable(*options.includeVariable);
  }
  if (state.masm.names) state.references.setWordRule(WordRule::kMasm);
  if (state.masm.includes) {
    state.includeSearch.emplace(
        files, IncludeFolders{state.masm.includeDirs, state.masm.environmentDirs, state.masm.root});
    locateListedFiles(state);
  }
  state.totalLines = 0;
  int64_t result = -2;
  if (state.sourceFiles.empty()) {
    out.print(kNoFiles);
  } else {
    LineReader reader(files);
    for (int pass = 1; pass <= 4; ++pass) {
      state.pass = pass;
      runPass(state, reader);
    }
    settleReferences(state);
    out.print(kTotalLines, state.totalLines);
    result = printReport(state);
  }
  releaseSymbols(state);
  return result;
}

}  // namespace deadsym
