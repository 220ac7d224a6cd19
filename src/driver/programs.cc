#include "driver/programs.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/references.h"
#include "analysis/report.h"
#include "analysis/state.h"
#include "analysis/suppression.h"
#include "driver/each.h"
#include "driver/kept_readings.h"
#include "driver/passes.h"
#include "driver/reach.h"
#include "driver/run_steps.h"
#include "text/line_reader.h"
#include "text/match.h"
#include "text/name_pool.h"

namespace deadsym {
namespace {

constexpr Format kProgram = "\n ==== Program %d of %d: %s";

// What one way of not reading a file did in one program, added to the run's figures.
void addStats(PathStats& total, const PathStats& program) {
  total.passOneRepeats += program.passOneRepeats;
  total.passOneShared += program.passOneShared;
  total.passTwoReplayed = total.passTwoReplayed || program.passTwoReplayed;
  total.passTwoShared += program.passTwoShared;
  total.passThreeRepeats += program.passThreeRepeats;
  total.passThreeShared += program.passThreeShared;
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
  program.settings.verbose = run.settings.verbose;
  program.settings.masm = run.settings.masm;
  program.datatypes = run.datatypes;
  program.settings.keepComments = run.settings.keepComments;
  if (program.settings.masm.names) program.references.setWordRule(WordRule::kMasm);
  for (const size_t entry : entries.entries)
    program.sourceFiles.emplace_back(program.names, run.sourceFiles[entry].name);
  if (run.includeSearch.has_value()) {
    program.includeSearch.emplace(*run.includeSearch);
    if (listedOnce) locateListedFiles(program, false);
  }
  program.found.totalLines = 0;
}

// Where the names of a program's sources may have a folder separator.
std::string_view folderSeparators([[maybe_unused]] const AnalysisState& state) {
#ifdef _WIN32
  return "/\\";
#else
  return state.settings.masm.names ? "/\\" : "/";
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
  // It reads every listed file, each of which a program reads after it: their notes are kept
  // too, and the programs' pass 1 does what they noted.
  firstPass.notesOfListedFiles = true;
  UnreadableFiles unreadable;  // told when the programs are read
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

}  // namespace

Findings runPrograms(AnalysisState& run, FileSystem& files, RunNotes& notes,
                     const PassOptions& passes, const MatchingOptions& matching,
                     MergedFindings& merged, RunRecord* record) {
  const std::vector<OutsideNames> outside = loadOutsideNames(run, files, notes);
  std::vector<OutsidePlace> places;
  places.reserve(outside.size());
  for (const OutsideNames& file : outside)
    places.push_back(placeOf(file, run));
  std::vector<Program> programs =
      splitIntoPrograms(run.sourceFiles, notes.listOf, notes.report.each, folderSeparators(run));
  // The headers that programs share are read once by pass 1, by the pass that finds the
  // includes; the programs do what it noted. Passes 2 to 4 of them are read by the first
  // program and repeated by the others where their datatypes (and standing) let what it made
  // stand.
  KeptReadings kept(KeptReadings::Scope::kIncludes);
  SharedNotes* sharing = passes.readEveryPass ? nullptr : &kept.notes();
  std::vector<std::optional<FileKey>> keys(run.sourceFiles.size());
  readIncludedWithIncluders(programs, run, passes, matching, keys, sharing);
  merged.setListed(keys);
  PathStats stats;
  // Under --reach kept items are entry points of every program: the keep files are read first.
  std::vector<KeepEntry> keep;
  FileWords words;
  if (notes.report.reach) keep = loadKeepEntries(run, files, notes);
  const auto count = static_cast<int64_t>(programs.size());
  for (int64_t at = 0; at < count; ++at) {
    if (passes.stop && passes.stop()) break;
    const Program& entries = programs[at];
    run.out.print(kProgram, at + 1, count, entries.name);
    AnalysisState program(run.out, run.files, matching);
    prepareProgram(program, run, entries);
    program.settings.keepsReferencedLocals = record != nullptr;
    LineReader reader(program.files);
    PathStats programStats;
    std::vector<int64_t> lines;
    PassOptions programPasses = passes;
    programPasses.stats = &programStats;
    programPasses.entryLines = &lines;
    if (!passes.readEveryPass) {
      kept.offerTo(programPasses);
      programPasses.notesOfListedFiles = true;
    }
    // Under --reach pass 4 notes whose lines name which items in the files it reads; the
    // headers whose counts it repeats are taken by the reach step.
    std::optional<ReachRecorder> recorder;
    if (notes.report.reach && !program.settings.verbose) programPasses.reach = &recorder;
    runPasses(program, reader, programPasses, notes.unreadable, notes.texts);
    addStats(stats, programStats);
    settleReferences(program);
    const ProgramFiles read = filesOf(program, lines);
    std::vector<const OutsideNames*> counted;
    for (size_t k = 0; k < outside.size(); ++k) {
      if (countsFor(places[k], read, entries, run)) counted.push_back(&outside[k]);
    }
    referenceFromOutside(counted, program);
    if (notes.report.reach) {
      std::deque<ItemUsers> users;
      merged.addProgram(read,
                        reachStep(program, counted, keep, notes, users, entries.name, &words));
      program.reachRecorder = nullptr;
    } else {
      merged.addProgram(read, unreferencedItems(program));
    }
    if (record != nullptr) {
      recordDeclarations(program, *record);
      recordProgramFiles(program, *record);
    }
  }
  if (passes.stats != nullptr) *passes.stats = stats;
  // A file that several programs could not read is told once.
  std::set<std::pair<int, std::string>> told;
  std::erase_if(notes.unreadable, [&](const UnreadableFile& file) {
    return !told.emplace(static_cast<int>(file.kind), file.name).second;
  });
  if (!notes.report.reach) keep = loadKeepEntries(run, files, notes);
  Findings findings;
  findings.items = merged.items();
  finishFindings(findings, run, notes, keep);
  findings.totalLines = merged.totalLines();
  return findings;
}

}  // namespace deadsym
