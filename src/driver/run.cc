#include "driver/run.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/declarations.h"
#include "analysis/discovery.h"
#include "analysis/dispatch.h"
#include "analysis/masm_reading.h"
#include "analysis/references.h"
#include "analysis/report.h"
#include "analysis/state.h"
#include "analysis/suppression.h"
#include "driver/diagnostics.h"
#include "driver/input_files.h"
#include "driver/long_switches.h"
#include "driver/version.h"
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
constexpr Format kLongUsage =
    "\nLONG SWITCHES (each a value after '=' or as the next argument):\n"
    "  --masm              read sources as the assembler does: LOCAL items, @@ labels,\n"
    "                      COMMENT blocks, macros, continued lines, TYPEDEF, includes\n"
    "  --include-dir=DIR   look for include files in DIR too (repeatable)\n"
    "  --root=DIR          look for \\masm32\\... include names under DIR\n"
    "  --format=FORMAT     text (the default), msvc, gnu, json, sarif or github\n"
    "  --quiet             print the report and the totals only\n"
    "  --strict            a file that cannot be read fails the run\n"
    "  --keep=FILE         keep the items FILE names out of the report (name, file:name,\n"
    "                      file:line); a comment 'deadsym: keep' on a declaring line too\n"
    "  --exports=FILE.def  count the names a module-definition file exports as used\n"
    "  --help, --version   print this text, or the version, and exit\n"
    "\nEXIT STATUS: the number of items reported (253 for 253 or more), 254 when no source\n"
    "file is named, 255 without arguments or when the output cannot be written.\n";
constexpr Format kVersionLine = "deadsym %s\n";
constexpr Format kErrorOpeningKeep = "\n Error opening keep file: %s";
constexpr Format kErrorOpeningExports = "\n Error opening module-definition file: %s";

// A file that the list names more than once (an include that every module names) is read
// the first time in passes 3 and 4; a later reading of the same, unchanged file repeats what
// that one did instead of being read:
// - pass 3 makes the same records, when the reading starts where the taped one started, and
//   adds again the references to open locals that it counted;
// - pass 4 counts what each line references, which, once the declarations are fixed, depends
//   on the line's text alone, so it adds the references the taped reading added.
// Verbose runs print every declaration and reference with its line, and --masm notes '@@'
// labels by list entry: they read every file.
struct RepeatedReading {
  std::optional<FileVersion> version;  // of the reading on the tapes; nothing before one is
  DeclarationsTape declarations;       // pass 3
  ReferenceTape references;            // pass 4
};
using RepeatedReadings = std::map<FileIdentity, RepeatedReading>;

// What the driver notes besides the analysis: the report switches, the files that could not
// be read, each once, and what a later reading of a file may repeat of an earlier one.
struct RunNotes {
  ReportOptions report;
  std::vector<UnreadableFile> unreadable;
  std::set<std::string> unreadableSources;
  bool repeatsReadings = true;               // false: every pass reads every file
  std::optional<RepeatedReadings> repeated;  // set for passes 3 and 4 when they may repeat

  void unreadableFile(UnreadableFile::Kind kind, const std::string& name) {
    unreadable.push_back({kind, name, std::string(), 0});
  }
};

// Takes the arguments in order; list and datatype files are read as soon as they are met.
void readCommandLine(int argc, const char* const* argv, AnalysisState& state, RunNotes& notes) {
  FileSystem& files = state.files;
  LongSwitches switches;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    switch (arg.empty() ? '\0' : arg[0]) {
      case '-':
        if (arg.size() > 2 && arg[1] == '-') {
          i += readLongSwitch(argc, argv, i, switches, state.out) - 1;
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
          notes.unreadableFile(UnreadableFile::kList, arg.substr(1));
        }
        for (const std::string& name : datatypeFiles)
          notes.unreadableFile(UnreadableFile::kDatatypes, name);
        break;
      }
      case '!':
        if (!loadDatatypeFile(arg.substr(1), files, state.datatypes)) {
          state.out.print(kErrorLoadingDatatypes, arg);
          notes.unreadableFile(UnreadableFile::kDatatypes, arg.substr(1));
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

// Makes entry `i` of the list the current file. False for an entry that no pass reads.
bool takeUpEntry(AnalysisState& state, size_t i) {
  state.lineNumber = 0;
  state.currentEntry = i;
  // Interned: the list may grow, and its storage move, while the file is read.
  state.currentFile = state.names.intern(state.sourceFiles[i].name);
  return !state.currentFile.empty() && !state.sourceFiles[i].skip;
}

// The files that more than one entry of the list names, as pass 1 found them.
RepeatedReadings filesNamedMoreThanOnce(const SourceFileList& list) {
  std::map<FileIdentity, int> readings;
  for (const SourceFile& entry : list) {
    if (entry.identity.has_value() && !entry.skip && !entry.unreadable) ++readings[*entry.identity];
  }
  RepeatedReadings repeated;
  for (const auto& [identity, count] : readings) {
    if (count > 1) repeated[identity];
  }
  return repeated;
}

// Whether the file open in `reader` was read before as it stands now, and that reading can
// stand for this one: then it is repeated, and the file need not be read. Otherwise, if the
// file is read again later, this reading is taped: `taping` is where.
bool repeatReading(AnalysisState& state, const LineReader& reader, RepeatedReadings& repeated,
                   RepeatedReading*& taping) {
  taping = nullptr;
  const std::optional<FileVersion> version = reader.version();
  const auto it = version.has_value() ? repeated.find(version->identity) : repeated.end();
  if (it == repeated.end()) return false;
  RepeatedReading& reading = it->second;
  if (reading.version == version) {
    if (state.pass == 4) {
      state.references.repeat(reading.references);
      return true;
    }
    if (reading.declarations.fits(state)) {
      reading.declarations.repeat(state);
      state.references.repeat(reading.references);
      return true;
    }
  }
  reading = RepeatedReading{version, {}, {}};
  taping = &reading;
  if (state.pass == 3) reading.declarations.begin(state);
  if (state.pass == 4 || reading.declarations.countsLocals()) {
    state.references.record(&reading.references);
  }
  return false;
}

// After a taped reading: one that cannot stand for another is forgotten.
void endTaping(AnalysisState& state, RepeatedReading* taping) {
  if (taping == nullptr) return;
  if (state.pass == 3 && !taping->declarations.end(state)) taping->version.reset();
  if (taping->references.full()) taping->version.reset();
  state.references.record(nullptr);
}

// Pass 1 acts only on include lines, structures and structure ends: a file that it read
// before as the file stands now is not read again. What that reading noted is done once more,
// in its order, at its line numbers.
bool repeatFirstPassReading(AnalysisState& state, const LineReader& reader) {
  const std::optional<FileVersion> version = reader.version();
  if (!version.has_value()) return false;
  ReadingNotes& notes = state.readingNotes;
  const std::optional<size_t> earlier = notes.readingOf(*version);
  if (!earlier.has_value()) return false;
  const size_t entry = state.currentEntry;
  notes.repeatEntry(entry, *earlier);
  for (size_t at = notes.firstCall(entry); at < notes.lastCall(entry); ++at) {
    const ReadingNotes::Call call = notes.call(at);
    state.lineNumber = call.number;
    if (call.include) {
      followInclude(state, "include", call.word);
    } else {
      addStructDatatype(state, call.word);
    }
  }
  state.structDepth = notes.depth(entry).after(state.structDepth);
  state.lineNumber = notes.lines(entry);
  return true;
}

// The list is read by index and its length looked at again before every entry: include
// lines of pass 1 append names that the same pass then reads.
void runPass(AnalysisState& state, LineReader& reader, RunNotes& notes) {
  state.out.print(kPass, state.pass);
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    if (!takeUpEntry(state, i)) continue;
    state.masmFile = MasmFileState();
    state.out.print(kProcessingFile, state.currentFile);
    // Shown before the file is opened: if opening or reading it never ends (a FIFO without a
    // writer, a device), what was printed tells which file it is.
    state.out.flush();
    const std::string name(state.currentFile);
    if (!reader.open(name)) {
      state.out.print(kErrorOpening);
      if (state.pass == 1) state.sourceFiles[i].unreadable = true;
      if (notes.unreadableSources.insert(name).second) {
        const SourceFile& entry = state.sourceFiles[i];
        UnreadableFile file{UnreadableFile::kSource, name, std::string(), 0};
        if (entry.includedBy >= 0) {
          file.includer = state.sourceFiles[entry.includedBy].name;
          file.includerLine = entry.includeLine;
        }
        notes.unreadable.push_back(file);
      }
      // Under --masm its message stands once: the later passes pass it by in silence.
      if (state.masm.includes) state.sourceFiles[i].skip = true;
      continue;
    }
    bool repeated = false;
    RepeatedReading* taping = nullptr;
    if (state.pass == 1) {
      state.sourceFiles[i].identity = state.files.identify(name);
      repeated = notes.repeatsReadings && repeatFirstPassReading(state, reader);
      if (!repeated) state.readingNotes.beginEntry(i);
    } else if (notes.repeated.has_value()) {
      repeated = repeatReading(state, reader, *notes.repeated, taping);
    }
    if (!repeated) {
      readSourceFile(state, reader);
      endTaping(state, taping);
      if (state.pass == 1) state.readingNotes.endEntry(state.lineNumber, reader.version());
    }
    reader.close();
    if (state.pass == 1) state.totalLines += state.lineNumber;
  }
}

// Pass 2 learns datatype aliases and moves the structure depth, and nothing else: it acts on
// the lines pass 1 noted instead of reading every file again, and prints what reading them
// would. Passes 1 and 2 split lines alike, so the notes hold what pass 2 would find.
void replayPassTwo(AnalysisState& state) {
  state.out.print(kPass, state.pass);
  const ReadingNotes& notes = state.readingNotes;
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    if (!takeUpEntry(state, i)) continue;
    state.out.print(kProcessingFile, state.currentFile);
    if (state.sourceFiles[i].unreadable) {
      state.out.print(kErrorOpening);
      continue;
    }
    for (size_t at = notes.firstAlias(i); at < notes.lastAlias(i); ++at) {
      const ReadingNotes::Alias alias = notes.alias(at);
      state.lineNumber = alias.number;
      learnEquAlias(state, alias.word1, alias.word2, alias.word3);
    }
  }
  state.structDepth = notes.depth().after(state.structDepth);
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
    if (state.keepComments) state.lineKeeps = asksToKeep(text);
    const std::string_view dispatched = dispatchLine(state, line, reader);
    if (masm) endMasmLine(state, dispatched);
  }
}

void printBanner(Output& out) {
  out.print(kBanner, kDashLine, kDashLine);
}

// After pass 4: what the run found, with the suppressions applied.
Findings gatherFindings(AnalysisState& state, RunNotes& notes) {
  std::vector<std::string> exported;
  for (const std::string& name : notes.report.exportFiles) {
    if (!loadExports(state.files, name, exported)) {
      state.out.print(kErrorOpeningExports, name);
      notes.unreadableFile(UnreadableFile::kExports, name);
    }
  }
  referenceExports(exported, state);
  std::vector<KeepEntry> keep;
  for (const std::string& name : notes.report.keepFiles) {
    if (!loadKeepFile(state.files, name, keep)) {
      state.out.print(kErrorOpeningKeep, name);
      notes.unreadableFile(UnreadableFile::kKeep, name);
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
  notes.repeatsReadings = !options.readEveryPass;
  notes.report = scanReportSwitches(argc, argv);
  if (notes.report.help) {
    out.print(kUsage);
    out.print(kUsageLine);
    out.print(kLongUsage);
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
  AnalysisState state(progress, files, options.matching);
  printBanner(progress);
  if (argc <= 1) {
    progress.print(kUsage);
    progress.print(kUsageLine);
    return -1;
  }
  readCommandLine(argc, argv, state, notes);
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
    if (!text) printDiagnostics(gatherFindings(state, notes), notes.report.format, out);
  } else {
    LineReader reader(files);
    for (int pass = 1; pass <= 4; ++pass) {
      state.pass = pass;
      if (pass == 2 && notes.repeatsReadings && !state.readingNotes.full()) {
        replayPassTwo(state);
        continue;
      }
      if (pass >= 3 && notes.repeatsReadings && !state.verbose && !state.masm.names) {
        notes.repeated = filesNamedMoreThanOnce(state.sourceFiles);
      }
      runPass(state, reader, notes);
    }
    settleReferences(state);
    const Findings findings = gatherFindings(state, notes);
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
  releaseSymbols(state);
  return result;
}

}  // namespace deadsym
