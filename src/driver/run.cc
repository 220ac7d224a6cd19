#include "driver/run.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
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
#include "driver/programs.h"
#include "driver/reach.h"
#include "driver/run_steps.h"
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
// On standard error, where the progress that would tell it is not printed (--quiet, --format).
constexpr Format kSwitchIgnored = "deadsym: warning: unrecognized switch '%s' ignored\n";
constexpr Format kHelpSwitchIgnored =
    "deadsym: warning: unrecognized switch '%s' ignored; for help, use --help\n";
// On standard error, under a switch of ours: a source, list or datatype file that cannot be
// read, and a run left with no source file to read.
constexpr Format kInputUnreadable = "deadsym: %s: %s\n";
constexpr Format kNothingToRead = "deadsym: error: no source file to read\n";
constexpr Format kNoSourceRead = "deadsym: error: no source file could be read\n";
// --reach.
constexpr Format kNoEntryPoint =
    "deadsym: warning: no entry point found%s (no END name, --entry, --api, --exports or kept "
    "item): reporting what nothing references, as --masm does\n";
constexpr Format kUnknownEntry =
    "deadsym: warning: --entry name %s names no procedure, label or global\n";
constexpr Format kUnknownWhy =
    "deadsym: error: --why name %s names no procedure, label or global\n";
constexpr Format kWhyLine = "%s\n";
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
constexpr Format kCannotOpen = "deadsym: %s: cannot open %s '%s'%s\n";
// As an --api pattern that matches no file is told: a pattern misspelt excludes nothing, and
// nothing else would say so.
constexpr Format kExcludesNothing = "deadsym: warning: --exclude pattern '%s' excludes no item\n";
constexpr Format kNoExportsSection =
    "deadsym: warning: module-definition file '%s' has no EXPORTS section: it exports nothing\n";

// Takes the arguments that are no "--" switch in order; list and datatype files are read as
// soon as they are met, from `files`.
void readCommandLine(const CommandLine& line, AnalysisState& state, FileSystem& files,
                     RunNotes& notes) {
  for (const std::string& arg : line.plain) {
    switch (arg.empty() ? '\0' : arg[0]) {
      case '-':
        if (arg.size() > 1 && upperAscii(arg[1]) == 'V') {
          // Only the letter after the dash counts: "-v", "-V" and "-verbose" all switch it on.
          state.settings.verbose = true;
        } else {
          state.out.print(kUnrecognizedSwitch, arg);
          // -h and -? ask for help: under a switch of ours they are told where it is, on
          // standard error (the plain run prints what it always has).
          const bool asksForHelp = upperAscii(arg[1]) == 'H' || arg[1] == '?';
          const bool told = !notes.report.showsProgress() || (asksForHelp && line.hasLongSwitch);
          if (told && notes.errors != nullptr)
            notes.errors->print(asksForHelp ? kHelpSwitchIgnored : kSwitchIgnored, arg);
        }
        break;
      case '@': {
        std::vector<std::string> datatypeFiles;
        if (loadListFile(arg.substr(1), files, state.sourceFiles, state.names, state.datatypes,
                         state.out, &datatypeFiles) == -1) {
          state.out.print(kErrorOpeningList, arg.substr(1));
          notes.unreadableFile(UnreadableFile::kList, arg.substr(1), files);
        }
        if (notes.report.each != EachMode::kNone)
          notes.listOf.resize(state.sourceFiles.size(), notes.texts.intern(arg.substr(1)));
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
        state.sourceFiles.emplace_back(state.names, arg);
        if (notes.report.each != EachMode::kNone) notes.listOf.emplace_back();
        break;
    }
  }
  state.settings.masm = line.switches.masm;
}

}  // namespace

void printBanner(Output& out) {
  out.print(kBanner, kDashLine, kDashLine);
}

namespace {

// A keep, module-definition or API file that cannot be read: told as a progress line, on
// standard error, and in the report. As every file that cannot be read, it is a warning, and
// an error where --strict fails the run for it.
void suppressionUnreadable(AnalysisState& state, FileSystem& files, RunNotes& notes,
                           UnreadableFile::Kind kind, Format progressLine, const char* what,
                           const std::string& name) {
  state.out.print(progressLine, name);
  notes.unreadableFile(kind, name, files);
  const std::string_view reason = notes.unreadable.back().reason;
  if (notes.errors != nullptr) {
    notes.errors->print(kCannotOpen, notes.report.strict ? "error" : "warning", what,
                        errorStreamText(name),
                        reason.empty() ? std::string() : std::string(": ").append(reason));
  }
}

}  // namespace

void locateListedFiles(AnalysisState& state, bool locate) {
  for (SourceFile& entry : state.sourceFiles) {
    if (entry.name.empty()) continue;
    if (locate) {
      // Kept anew only where the search found it under another name.
      const std::string located = state.includeSearch->locate(entry.name);
      if (located != entry.name) entry.name = state.names.keep(located);
    }
    const std::optional<FileIdentity> identity = state.files.identify(std::string(entry.name));
    if (identity.has_value() && !state.knownFiles.insert(*identity).second) entry.skip = true;
  }
}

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
      notes.errors->print(kNoExportsSection, errorStreamText(name));
    }
  }
  // The folders the patterns walk are listed once for all of them.
  FolderListings listings;
  for (const std::string& pattern : notes.report.apiFiles) {
    const std::vector<std::string> headers =
        expandGlob(files, pattern, state.settings.masm.names, &listings);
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

void referenceFromOutside(std::span<const OutsideNames* const> outside, AnalysisState& state) {
  std::vector<std::string> names;
  for (const OutsideNames* file : outside)
    names.insert(names.end(), file->names.begin(), file->names.end());
  referenceExports(names, state);
  for (const Symbol& symbol : state.found.procsAndLabels) {
    if (symbol.exported) ++symbol.refCount;
  }
}

void finishFindings(Findings& findings, const AnalysisState& state, RunNotes& notes,
                    std::vector<KeepEntry>& keep) {
  for (const std::string& pattern :
       excludeFiles(notes.report.excludes, state.settings.masm.names, findings)) {
    if (notes.errors != nullptr) notes.errors->print(kExcludesNothing, errorStreamText(pattern));
  }
  applyKeepEntries(keep, findings, state.settings.masm.names);
  // The items a lost reading leaves unjudged go once the keep entries have had them: an entry
  // that keeps one is no stale suppression.
  if (std::erase_if(findings.items, [](const ReportItem& item) { return !item.judged; }) > 0) {
    findings.kept = std::count_if(findings.items.begin(), findings.items.end(),
                                  [](const ReportItem& item) { return item.kept; });
  }
  // Moved, not copied: the run needs them no more, and a list of missing files may be long.
  findings.unreadable = std::move(notes.unreadable);
  findings.suppressionOn = state.settings.keepComments;
  findings.strict = notes.report.strict;
}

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
  findings.items = notes.report.reach ? reachStep(state, all, keep, notes, findings.users, {})
                                      : unreferencedItems(state);
  finishFindings(findings, state, notes, keep);
  findings.totalLines = state.found.totalLines;
  return findings;
}

int64_t runDeadsym(int argc, const char* const* argv, Output& out, const RunOptions& options) {
  std::vector<std::string> arguments;
  if (argc > 1) arguments.assign(argv + 1, argv + argc);
  return runDeadsym(parseCommandLine(std::move(arguments)), out, options);
}

namespace {

// Under a switch of ours, each source, list or datatype file that could not be read is a line
// on standard error too, whatever the report's format: under --quiet or a compiler's format
// nothing else would tell a person at the terminal (keep, module-definition and API files are
// told as they are loaded). An error where --strict fails the run for it, a warning otherwise.
void tellUnreadableInputs(const UnreadableFiles& files, bool strict, Output& errors) {
  for (const UnreadableFile& file : files) {
    if (file.kind != UnreadableFile::kSource && file.kind != UnreadableFile::kList &&
        file.kind != UnreadableFile::kDatatypes) {
      continue;
    }
    errors.print(kInputUnreadable, strict ? "error" : "warning",
                 errorStreamText(
                     unreadableMessage(file.kind, file.name, !file.includer.empty(), file.reason)));
  }
}

// --reach: the programs in which no entry point was found, and the --entry names that named
// nothing, on standard error.
void tellReach(const RunNotes& notes, Output& errors) {
  for (const std::string& program : notes.reach.withoutRoot) {
    errors.print(kNoEntryPoint, program.empty() ? std::string() : " in program " + quoted(program));
  }
  for (const std::string& name : notes.report.entries) {
    const auto& found = notes.reach.entriesFound;
    if (std::find(found.begin(), found.end(), name) == found.end())
      errors.print(kUnknownEntry, quoted(name));
  }
}

// --why: a line for each item a name names, instead of the report. 0 when every one is live,
// 1 otherwise, and -2 for a name that names no item.
int64_t answerWhy(const RunNotes& notes, Output& out, Output* errors) {
  int64_t result = 0;
  for (const std::string& name : notes.report.why) {
    bool named = false;
    for (const WhyAnswer& answer : notes.reach.answers) {
      if (answer.name != name) continue;
      named = true;
      out.print(kWhyLine, answer.text);
      if (!answer.live && result == 0) result = 1;
    }
    if (!named) {
      if (errors != nullptr) errors->print(kUnknownWhy, quoted(name));
      result = -2;
    }
  }
  return result;
}

// Whether every listed source is one that could not be opened (and there was one). A listed file
// skipped as the same file as another was opened, under its other name.
bool readNoSource(const SourceFileList& sources, const UnreadableFiles& unreadable) {
  std::unordered_set<std::string_view> unopened;
  for (const UnreadableFile& file : unreadable) {
    if (file.kind == UnreadableFile::kSource && file.includer.empty()) unopened.insert(file.name);
  }
  bool listed = false;
  for (const SourceFile& entry : sources) {
    if (entry.includedBy >= 0) continue;  // an include the passes added
    // Pass 1 marks the entries it could not open (and --masm then skips them); under --each
    // the programs read copies of the list, and their notes alone tell.
    const bool unread = entry.unreadable || (!entry.skip && unopened.contains(entry.name));
    if (!unread) return false;
    listed = true;
  }
  return listed;
}

}  // namespace

int64_t runDeadsym(const CommandLine& line, Output& out, const RunOptions& options) {
  RunNotes notes;
  notes.errors = options.errors;
  if (!line.switches.error.empty()) {
    if (options.errors != nullptr) options.errors->print(kErrorLine, line.switches.error);
    return -2;
  }
  notes.report = line.switches.report;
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
  const bool longSwitches = line.hasLongSwitch;
  Utf16Files refusingUtf16(files, Utf16Files::kRefuse);
  AnalysisState state(progress, longSwitches ? refusingUtf16 : files, options.matching);
  printBanner(progress);
  if (line.arguments.empty()) {
    progress.print(kUsage);
    progress.print(kUsageLine);
    return -1;
  }
  readCommandLine(line, state, files, notes);
  // Grown by doubling while list files were read: what it holds now is what it will hold, and a
  // list of a million names would carry up to as much again unused.
  notes.listOf.shrink_to_fit();
  if (state.settings.masm.includes && options.includeVariable.has_value()) {
    state.settings.masm.environmentDirs = splitIncludeVariable(*options.includeVariable);
  }
  if (state.settings.masm.names) {
    state.references.setWordRule(WordRule::kMasm);
    state.datatypes.knowAssemblerTypes();
  }
  if (state.settings.masm.includes) {
    state.includeSearch.emplace(
        files, IncludeFolders{state.settings.masm.includeDirs, state.settings.masm.environmentDirs,
                              state.settings.masm.root});
    locateListedFiles(state);
  }
  state.settings.keepComments = state.settings.masm.names || !notes.report.keepFiles.empty();
  state.found.totalLines = 0;
  int64_t result = -2;
  const bool text = notes.report.format == ReportFormat::kText;
  // A caller that takes the run's record (the language server) tells unreadable files from it.
  Output* tells = longSwitches && options.record == nullptr ? notes.errors : nullptr;
  if (state.sourceFiles.empty()) {
    progress.print(kNoFiles);
    if (tells != nullptr) {
      tellUnreadableInputs(notes.unreadable, notes.report.strict, *tells);
      tells->print(kNothingToRead);
    }
    if (!text || options.record != nullptr) {
      Findings findings = gatherFindings(state, files, notes);
      findings.analysed = false;
      if (!text) printDiagnostics(findings, notes.report.format, out);
      if (options.record != nullptr) finishRecord(state, findings, *options.record);
    }
  } else {
    state.settings.keepsReferencedLocals = options.record != nullptr;
    PassOptions passes{options.readEveryPass, options.twoThreadLines, options.stats, longSwitches,
                       notes.report.strict || notes.report.format != ReportFormat::kText};
    passes.stop = options.stop;
    Findings findings;
    MergedFindings merged;
    if (notes.report.each != EachMode::kNone) {
      findings = runPrograms(state, files, notes, passes, options.matching, merged, options.record);
    } else {
      LineReader reader(state.files);
      // Under --reach pass 4 notes whose lines name which items as it reads them; a kept
      // reading would hold the counts alone. A verbose run prints every reference as it counts
      // it, and the reach step reads the files again instead.
      std::optional<ReachRecorder> recorder;
      const bool recordsReach = notes.report.reach && !state.settings.verbose;
      if (recordsReach) passes.reach = &recorder;
      RunCache* cache =
          options.readEveryPass || state.settings.verbose || recordsReach ? nullptr : options.cache;
      if (cache != nullptr) {
        cache->prepare(line.arguments);
        cache->readings().offerTo(passes);
      }
      runPasses(state, reader, passes, notes.unreadable, state.names);
      if (cache != nullptr && !(options.stop && options.stop())) cache->finish();
      settleReferences(state);
      findings = gatherFindings(state, files, notes);
      state.reachRecorder = nullptr;
      if (options.record != nullptr) recordDeclarations(state, *options.record);
    }
    if (options.record != nullptr) finishRecord(state, findings, *options.record);
    if (tells != nullptr) tellUnreadableInputs(findings.unreadable, notes.report.strict, *tells);
    if (notes.report.reach && options.errors != nullptr) tellReach(notes, *options.errors);
    if (!notes.report.why.empty()) {
      result = answerWhy(notes, out, options.errors);
    } else if (text) {
      out.print(kTotalLines, findings.totalLines);
      result = printReport(findings, out);
    } else {
      printDiagnostics(findings, notes.report.format, out);
      result = reportedCount(findings);
    }
    // A run that could not read all it was given must not pass for clean.
    if (notes.report.strict && !findings.unreadable.empty() && result == 0) result = 1;
    // Nor one that read none of its sources, with or without --strict: it analysed nothing.
    if (tells != nullptr && readNoSource(state.sourceFiles, findings.unreadable)) {
      tells->print(kNoSourceRead);
      result = -2;
    }
  }
  return result;
}

}  // namespace deadsym
