#include "driver/run.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/references.h"
#include "analysis/report.h"
#include "analysis/state.h"
#include "analysis/suppression.h"
#include "driver/diagnostics.h"
#include "driver/each.h"
#include "driver/input_files.h"
#include "driver/long_switches.h"
#include "driver/passes.h"
#include "driver/switch_table.h"
#include "driver/version.h"
#include "text/encodings.h"
#include "text/glob.h"
#include "text/line_reader.h"
#include "text/match.h"
#include "text/name_pool.h"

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
constexpr Format kErrorOpeningApi = "\n Error opening API header: %s";
// On standard error, whatever the format and --quiet: a suppression file that was not read
// changes what the report holds.
constexpr Format kCannotOpen = "deadsym: error: cannot open %s '%s'%s\n";
constexpr Format kProgram = "\n ==== Program %d of %d: %s";
constexpr Format kNoExportsSection =
    "deadsym: warning: module-definition file '%s' has no EXPORTS section: it exports nothing\n";

// What the driver notes besides the analysis: the report switches and the files that could not
// be read, each once.
struct RunNotes {
  ReportOptions report;
  std::vector<UnreadableFile> unreadable;
  NamePool texts;            // what `unreadable` views
  Output* errors = nullptr;  // standard error, for the program
  // For each listed source, the list file that named it; empty for a name on the command line.
  std::vector<std::string> listOf;

  // `files` tells why.
  void unreadableFile(UnreadableFile::Kind kind, const std::string& name, FileSystem& files) {
    unreadable.push_back({kind, texts.intern(name), {}, 0, texts.intern(files.whyNotOpened(name))});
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
        notes.listOf.resize(state.sourceFiles.size(), arg.substr(1));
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
        notes.listOf.emplace_back();
        break;
    }
  }
  state.masm = switches.masm;
  notes.report = switches.report;
}

// Under --masm the names of the list are looked for as include names are (a list written on
// Windows has '\' in its names), and each file is read once a pass, however often the list
// names it.
void locateListedFiles(AnalysisState& state, bool locate = true) {
  for (SourceFile& entry : state.sourceFiles) {
    if (entry.name.empty()) continue;
    if (locate) entry.name = state.includeSearch->locate(entry.name);
    const std::optional<FileIdentity> identity = state.files.identify(entry.name);
    if (identity.has_value() && !state.knownFiles.insert(*identity).second) entry.skip = true;
  }
}

}  // namespace

void printBanner(Output& out) {
  out.print(kBanner, kDashLine, kDashLine);
}

namespace {

// A keep, module-definition or API file that cannot be read: told as a progress line, on
// standard error, and in the report.
void suppressionUnreadable(AnalysisState& state, FileSystem& files, RunNotes& notes,
                           UnreadableFile::Kind kind, Format progressLine, const char* what,
                           const std::string& name) {
  state.out.print(progressLine, name);
  notes.unreadableFile(kind, name, files);
  const std::string_view reason = notes.unreadable.back().reason;
  if (notes.errors != nullptr) {
    notes.errors->print(kCannotOpen, what, name,
                        reason.empty() ? std::string() : std::string(": ").append(reason));
  }
}

// A module-definition file or an API header that was read: the names users of the sources
// reference from outside.
struct OutsideNames {
  std::string file;  // as opened
  std::vector<std::string> names;
};

// The names that users of the sources reference from outside: those module-definition files
// export and those a library's headers declare, by the file that gives them.
std::vector<OutsideNames> loadOutsideNames(AnalysisState& state, FileSystem& files,
                                           RunNotes& notes) {
  std::vector<OutsideNames> outside;
  for (const std::string& name : notes.report.exportFiles) {
    OutsideNames& read = outside.emplace_back(OutsideNames{name, {}});
    const DefFileRead result = loadExports(files, name, read.names);
    if (result == DefFileRead::kUnreadable) {
      suppressionUnreadable(state, files, notes, UnreadableFile::kExports, kErrorOpeningExports,
                            "module-definition file", name);
    } else if (result == DefFileRead::kNoExports && notes.errors != nullptr) {
      notes.errors->print(kNoExportsSection, name);
    }
  }
  for (const std::string& pattern : notes.report.apiFiles) {
    const std::vector<std::string> headers = expandGlob(files, pattern, state.masm.names);
    if (headers.empty()) {
      suppressionUnreadable(state, files, notes, UnreadableFile::kApi, kErrorOpeningApi,
                            "API header", pattern);
    }
    for (const std::string& header : headers) {
      // Under --masm a header is looked for as a listed source is ('\', the case of letters).
      const std::string located =
          state.includeSearch ? state.includeSearch->locate(header) : header;
      OutsideNames& read = outside.emplace_back(OutsideNames{located, {}});
      if (!loadApiNames(files, located, read.names)) {
        suppressionUnreadable(state, files, notes, UnreadableFile::kApi, kErrorOpeningApi,
                              "API header", header);
      }
    }
  }
  return outside;
}

// Counts the names of `outside` as referenced from outside, and under --masm the procedures
// marked EXPORT.
void referenceFromOutside(std::span<const OutsideNames* const> outside, AnalysisState& state) {
  std::vector<std::string> names;
  for (const OutsideNames* file : outside)
    names.insert(names.end(), file->names.begin(), file->names.end());
  referenceExports(names, state);
  for (const Symbol& symbol : state.procsAndLabels) {
    if (symbol.exported) ++symbol.refCount;
  }
}

// What is left of the findings once the items are known: excludes, keep files, the files that
// could not be read.
void finishFindings(Findings& findings, const AnalysisState& state, RunNotes& notes,
                    std::vector<KeepEntry>& keep) {
  excludeFiles(notes.report.excludes, state.masm.names, findings);
  applyKeepEntries(keep, findings, state.masm.names);
  // The items a lost reading leaves unjudged go once the keep entries have had them: an entry
  // that keeps one is no stale suppression.
  if (std::erase_if(findings.items, [](const ReportItem& item) { return !item.judged; }) > 0) {
    findings.kept = std::count_if(findings.items.begin(), findings.items.end(),
                                  [](const ReportItem& item) { return item.kept; });
  }
  // Moved, not copied: the run needs them no more, and a list of missing files may be long.
  findings.unreadable = std::move(notes.unreadable);
  findings.suppressionOn = state.keepComments;
  findings.strict = notes.report.strict;
}

// The keep files' entries; the files that cannot be read told as suppressionUnreadable does.
std::vector<KeepEntry> loadKeepEntries(AnalysisState& state, FileSystem& files, RunNotes& notes) {
  std::vector<KeepEntry> keep;
  for (const std::string& name : notes.report.keepFiles) {
    if (!loadKeepFile(files, name, keep)) {
      suppressionUnreadable(state, files, notes, UnreadableFile::kKeep, kErrorOpeningKeep,
                            "keep file", name);
    }
  }
  return keep;
}

}  // namespace

// After pass 4: what the run found, with the suppressions applied (their files read from
// `files`).
Findings gatherFindings(AnalysisState& state, FileSystem& files, RunNotes& notes) {
  const std::vector<OutsideNames> outside = loadOutsideNames(state, files, notes);
  std::vector<const OutsideNames*> all;
  all.reserve(outside.size());
  for (const OutsideNames& file : outside)
    all.push_back(&file);
  referenceFromOutside(all, state);
  std::vector<KeepEntry> keep = loadKeepEntries(state, files, notes);
  Findings findings;
  findings.items = unreferencedItems(state);
  finishFindings(findings, state, notes, keep);
  findings.totalLines = state.totalLines;
  return findings;
}

namespace {

// What one way of not reading a file did in one program, added to the run's figures.
void addStats(PathStats& total, const PathStats& program) {
  total.passOneRepeats += program.passOneRepeats;
  total.passOneShared += program.passOneShared;
  total.passTwoReplayed = total.passTwoReplayed || program.passTwoReplayed;
  total.passThreeRepeats += program.passThreeRepeats;
  total.readAheadTakenOver += program.readAheadTakenOver;
  total.passFourRepeats += program.passFourRepeats;
  total.passFourShared += program.passFourShared;
  total.passFourOnTwoThreads = total.passFourOnTwoThreads || program.passFourOnTwoThreads;
}

// A program's own state: the run's settings and the datatypes of its command line, the
// program's entries of the list, and nothing that another program read. Under --masm each
// listed file is read once, however often the list names it, if `listedOnce`.
void prepareProgram(AnalysisState& program, const AnalysisState& run, const Program& entries,
                    bool listedOnce = true) {
  program.verbose = run.verbose;
  program.masm = run.masm;
  program.datatypes = run.datatypes;
  program.keepComments = run.keepComments;
  if (program.masm.names) program.references.setWordRule(WordRule::kMasm);
  for (const size_t entry : entries.entries)
    program.sourceFiles.emplace_back(run.sourceFiles[entry].name);
  if (run.includeSearch.has_value()) {
    program.includeSearch.emplace(*run.includeSearch);
    if (listedOnce) locateListedFiles(program, false);
  }
  program.totalLines = 0;
}

// Where the names of a program's sources may have a folder separator.
std::string_view folderSeparators([[maybe_unused]] const AnalysisState& state) {
#ifdef _WIN32
  return "/\\";
#else
  return state.masm.names ? "/\\" : "/";
#endif
}

// Leaves out of the programs the listed files that others include, and programs left with
// no file. One silent pass 1 over every listed file tells which files each includes: the
// include lines of a file name the same files whichever program reads it. Under --masm a file
// is listed once a run, under its first includer, and the listed files are not marked as
// known beforehand, so that an include of one of them is seen.
void readIncludedWithIncluders(std::vector<Program>& programs, const AnalysisState& run,
                               const PassOptions& passes, const MatchingOptions& matching,
                               std::vector<std::optional<FileKey>>& keys, SharedNotes* shared) {
  Program everything;
  for (const Program& program : programs)
    everything.entries.insert(everything.entries.end(), program.entries.begin(),
                              program.entries.end());
  std::sort(everything.entries.begin(), everything.entries.end());
  Output nowhere;
  AnalysisState state(nowhere, run.files, matching);
  prepareProgram(state, run, everything, false);
  LineReader reader(state.files);
  PassOptions firstPass = passes;
  firstPass.stats = nullptr;
  firstPass.lastPass = 1;
  firstPass.shared = shared;
  std::vector<UnreadableFile> unreadable;  // told when the programs are read
  NamePool texts;
  runPasses(state, reader, firstPass, unreadable, texts);
  for (size_t k = 0; k < everything.entries.size(); ++k)
    keys[everything.entries[k]] = readFileKey(state.sourceFiles[k]);
  const std::vector<bool> left = readByIncluders(keys, includedFiles(state, everything.entries));
  for (Program& program : programs)
    std::erase_if(program.entries, [&](size_t entry) { return left[entry]; });
  std::erase_if(programs, [](const Program& program) { return program.entries.empty(); });
}

// A module-definition file or an API header as the programs are matched with it: the file it
// is and its folder, found once a run.
struct OutsidePlace {
  FileKey key;
  std::string folder;
};

OutsidePlace placeOf(const OutsideNames& outside, const AnalysisState& run) {
  const std::optional<FileIdentity> identity = run.files.identify(outside.file);
  return {
      identity.has_value() ? FileKey{identity, std::string()} : FileKey{std::nullopt, outside.file},
      folderOf(outside.file, folderSeparators(run))};
}

// Whether a module-definition file or an API header counts for a program: it reads the file,
// or the file sits in the folder of one of its listed sources.
bool countsFor(const OutsidePlace& outside, const ProgramFiles& files, const Program& entries,
               const AnalysisState& run) {
  for (const auto& [read, lines] : files.read) {
    if (read == outside.key) return true;
  }
  const std::string_view separators = folderSeparators(run);
  for (const size_t entry : entries.entries) {
    if (folderOf(run.sourceFiles[entry].name, separators) == outside.folder) return true;
  }
  return false;
}

// --each: the run read program by program (see each.h), with one report of what they found,
// whose texts `merged` keeps.
Findings runPrograms(AnalysisState& run, FileSystem& files, RunNotes& notes,
                     const PassOptions& passes, const MatchingOptions& matching,
                     MergedFindings& merged) {
  const std::vector<OutsideNames> outside = loadOutsideNames(run, files, notes);
  std::vector<OutsidePlace> places;
  places.reserve(outside.size());
  for (const OutsideNames& file : outside)
    places.push_back(placeOf(file, run));
  std::vector<Program> programs =
      splitIntoPrograms(run.sourceFiles, notes.listOf, notes.report.each, folderSeparators(run));
  // The headers that programs share are read once by pass 1, by the pass that finds the
  // includes; the programs do what it noted.
  SharedNotes shared;
  SharedNotes* sharing = passes.readEveryPass ? nullptr : &shared;
  // And pass 4 of them once, its counts given to each program by name.
  SharedCounts counts;
  std::vector<std::optional<FileKey>> keys(run.sourceFiles.size());
  readIncludedWithIncluders(programs, run, passes, matching, keys, sharing);
  merged.setListed(keys);
  PathStats stats;
  const auto count = static_cast<int64_t>(programs.size());
  for (int64_t at = 0; at < count; ++at) {
    const Program& entries = programs[at];
    run.out.print(kProgram, at + 1, count, entries.name);
    AnalysisState program(run.out, run.files, matching);
    prepareProgram(program, run, entries);
    LineReader reader(program.files);
    PathStats programStats;
    std::vector<int64_t> lines;
    PassOptions programPasses = passes;
    programPasses.stats = &programStats;
    programPasses.entryLines = &lines;
    programPasses.shared = sharing;
    programPasses.sharedCounts = passes.readEveryPass ? nullptr : &counts;
    runPasses(program, reader, programPasses, notes.unreadable, notes.texts);
    addStats(stats, programStats);
    settleReferences(program);
    const ProgramFiles read = filesOf(program, lines);
    std::vector<const OutsideNames*> counted;
    for (size_t k = 0; k < outside.size(); ++k) {
      if (countsFor(places[k], read, entries, run)) counted.push_back(&outside[k]);
    }
    referenceFromOutside(counted, program);
    merged.addProgram(read, unreferencedItems(program));
  }
  if (passes.stats != nullptr) *passes.stats = stats;
  // A file that several programs could not read is told once.
  std::set<std::pair<int, std::string>> told;
  std::erase_if(notes.unreadable, [&](const UnreadableFile& file) {
    return !told.emplace(static_cast<int>(file.kind), file.name).second;
  });
  std::vector<KeepEntry> keep = loadKeepEntries(run, files, notes);
  Findings findings;
  findings.items = merged.items();
  finishFindings(findings, run, notes, keep);
  findings.totalLines = merged.totalLines();
  return findings;
}

}  // namespace

int64_t runDeadsym(int argc, const char* const* argv, Output& out, const RunOptions& options) {
  RunNotes notes;
  notes.errors = options.errors;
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
  // The lists grew by doubling while list files were read: what they hold now is most of what
  // they will hold, and a list of a million names would carry up to as much again unused.
  state.sourceFiles.shrink_to_fit();
  notes.listOf.shrink_to_fit();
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
    const PassOptions passes{options.readEveryPass, options.twoThreadLines, options.stats,
                             longSwitches};
    Findings findings;
    MergedFindings merged;
    if (notes.report.each != EachMode::kNone) {
      findings = runPrograms(state, files, notes, passes, options.matching, merged);
    } else {
      LineReader reader(state.files);
      runPasses(state, reader, passes, notes.unreadable, state.names);
      settleReferences(state);
      findings = gatherFindings(state, files, notes);
    }
    if (text) {
      out.print(kTotalLines, findings.totalLines);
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
