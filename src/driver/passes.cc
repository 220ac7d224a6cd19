#include "driver/passes.h"

#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/discovery.h"
#include "analysis/masm_reading.h"
#include "driver/counting_threads.h"
#include "driver/pass_run.h"
#include "driver/pass_ways.h"
#include "text/hash.h"
#include "text/index_table.h"

namespace deadsym {
namespace {

constexpr Format kPass = "\n ==== Pass %d of 4";
constexpr Format kProcessingFile = "\n Processing file: %s";
constexpr Format kErrorOpening = " - ERROR OPENING!";
constexpr Format kErrorOpeningInclude = " - ERROR OPENING! (included by %s line %d)";
constexpr Format kBecause = " (%s)";
// After why a file that pass 1 read cannot be opened in a later pass.
constexpr char kLostSince[] = " since pass 1 read it; what it declares or references is not judged";

// Makes entry `i` of the list the current file. False for an entry that no pass reads.
bool takeUpEntry(AnalysisState& state, size_t i) {
  state.at.lineNumber = 0;
  state.at.currentEntry = i;
  // In the state's names: the list may grow while the file is read.
  state.at.currentFile = state.sourceFiles[i].name;
  if (state.settings.masm.names) beginMasmModule(state);
  return !state.at.currentFile.empty() && !state.sourceFiles[i].skip;
}

// Prints that entry `i` could not be opened, and why where the run asks. When includes are
// looked up, which the user can act on, it also says which include line named the file.
void printUnopened(AnalysisState& state, size_t i, std::string_view reason, const PassRun& run) {
  const SourceFile& entry = state.sourceFiles[i];
  if (state.settings.masm.includes && entry.includedBy >= 0) {
    state.out.print(kErrorOpeningInclude, state.sourceFiles[entry.includedBy].name,
                    entry.includeLine);
  } else {
    state.out.print(kErrorOpening);
  }
  if (run.options.givesReasons) state.out.print(kBecause, reason);
}

// Pass 2 learns the aliases of entry `i` and moves the structure depth as pass 1 noted them:
// what reading the entry would do.
void learnNotedAliases(AnalysisState& state, size_t i) {
  const ReadingNotes& notes = state.hooks.readingNotes;
  for (size_t at = notes.firstAlias(i); at < notes.lastAlias(i); ++at) {
    const ReadingNotes::Alias alias = notes.alias(i, at);
    state.at.lineNumber = alias.number;
    learnEquAlias(state, alias.word1, alias.word2, alias.word3);
  }
}

// Entry `i`, which pass 1 read, cannot be opened in this pass: notes what that leaves unjudged
// (see LostReadings).
void noteLostReading(AnalysisState& state, size_t i) {
  const SourceFile& entry = state.sourceFiles[i];
  LostReadings& lost = state.found.lost;
  lost.files.emplace(entry.name);
  lost.references = lost.references || state.at.pass == 4;
  const ReadingNotes& notes = state.hooks.readingNotes;
  if (state.at.pass == 2 && !notes.full()) {
    learnNotedAliases(state, i);
    state.at.standing.structDepth = notes.depth(i).after(state.at.standing.structDepth);
  }
  // Where the standing carries from file to file, what follows stands on what was lost: in
  // pass 3, or from the start of pass 3 when pass 2 had no notes to go by.
  const bool standingLost = state.at.pass == 3 || (state.at.pass == 2 && notes.full());
  if (!state.settings.masm.names && standingLost &&
      lost.procsAndLabelsFrom == LostReadings::kNone) {
    lost.procsAndLabelsFrom = state.found.procsAndLabels.size();
    lost.globalVarsFrom = state.found.globalVars.size();
    lost.unrefLocalsFrom = state.found.unrefLocals.size();
  }
}

// Where the source `entry`, which cannot be opened, stands in the run's unreadable files: noted
// there the first time its name is met, with the include line that named it and why.
uint32_t noteSource(const AnalysisState& state, const SourceFile& entry, bool lost, PassRun& run) {
  const uint64_t hash = hashBytes(entry.name);
  const auto named = [&](uint32_t at) { return run.unreadable[at].name == entry.name; };
  if (const std::optional<uint32_t> at = run.unreadableSources.find(hash, named)) return *at;
  std::string reason = state.files.whyNotOpened(std::string(entry.name));
  if (lost) reason += kLostSince;
  // The names of the list are in the state's pool: where the notes are kept in that pool too,
  // they view them as they are, and otherwise copy them (the states of a run split into
  // programs go before the report).
  const auto kept = [&](std::string_view name) {
    return &run.texts == &state.names ? name : run.texts.keep(name);
  };
  UnreadableFile file{UnreadableFile::kSource, kept(entry.name), {}, 0, run.texts.intern(reason)};
  if (entry.includedBy >= 0) {
    file.includer = kept(state.sourceFiles[entry.includedBy].name);
    file.includerLine = entry.includeLine;
  }
  const auto at = static_cast<uint32_t>(run.unreadable.size());
  run.unreadable.push_back(file);
  run.unreadableSources.add(hash, at,
                            [&](uint32_t held) { return hashBytes(run.unreadable[held].name); });
  return at;
}

// Why the file of `entry` could not be opened, as noted; nothing where it was not.
std::string_view reasonOf(const SourceFile& entry, const PassRun& run) {
  if (entry.notedAt == SourceFile::kNotNoted) return {};
  return run.unreadable[entry.notedAt].reason;
}

// Entry `i`, the current file, could not be opened: notes it once, and says so.
void noteUnreadable(AnalysisState& state, size_t i, PassRun& run) {
  SourceFile& entry = state.sourceFiles[i];
  if (state.at.pass == 1) entry.unreadable = true;
  const bool lost = !entry.unreadable;
  if (lost) noteLostReading(state, i);
  const bool notes = run.options.givesReasons || run.options.reportsUnreadable;
  if (notes && entry.notedAt == SourceFile::kNotNoted) {
    entry.notedAt = noteSource(state, entry, lost, run);
  }
  printUnopened(state, i, reasonOf(entry, run), run);
  // Under --masm the message of a file pass 1 could not open stands once: the later passes
  // pass it by in silence. One that pass 1 read is tried again in every pass.
  if (state.settings.masm.includes && !lost) entry.skip = true;
}

// The list is read by index and its length looked at again before every entry: include
// lines of pass 1 append names that the same pass then reads.
void runPass(AnalysisState& state, LineReader& reader, PassRun& run) {
  state.out.print(kPass, state.at.pass);
  const std::vector<Way> ways = waysOf(state, run);
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    if (run.options.stop && run.options.stop()) return;
    if (!takeUpEntry(state, i)) continue;
    state.at.masmFile = MasmFileState();
    state.out.print(kProcessingFile, state.at.currentFile);
    EntryInPass entry{state, i, reader, run, std::nullopt};
    WayOutcome outcome = WayOutcome::kLeft;
    for (const Way way : ways) {
      outcome = way(entry);
      if (outcome != WayOutcome::kLeft) break;
    }
    reader.close();
    if (outcome == WayOutcome::kUnopenable) {
      noteUnreadable(state, i, run);
      continue;
    }
    if (state.at.pass == 1) {
      state.found.totalLines += state.at.lineNumber;
      if (run.options.entryLines != nullptr) {
        run.options.entryLines->resize(state.sourceFiles.size());
        (*run.options.entryLines)[i] = state.at.lineNumber;
      }
    }
  }
}

// Pass 2 learns datatype aliases and moves the structure depth, and nothing else: it acts on
// the lines pass 1 noted instead of reading every file again, and prints what reading them
// would. Passes 1 and 2 split lines alike, so the notes hold what pass 2 would find.
//
// An include that every module names has its alias lines gone over once a module. Once they
// made no new datatype, and none was made since, they would make none again: without -v,
// which prints each alias line that names a datatype, they are passed by.
void replayPassTwo(AnalysisState& state, PassRun& run) {
  state.out.print(kPass, state.at.pass);
  const ReadingNotes& notes = state.hooks.readingNotes;
  // By the notes that hold a reading and its first alias line: the datatype count after a
  // going-over of those lines that made no new datatype.
  std::map<std::pair<const ReadingNotes*, size_t>, size_t> fruitless;
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    if (!takeUpEntry(state, i)) continue;
    state.out.print(kProcessingFile, state.at.currentFile);
    if (state.sourceFiles[i].unreadable) {
      printUnopened(state, i, reasonOf(state.sourceFiles[i], run), run);
      continue;
    }
    const std::pair<const ReadingNotes*, size_t> first{&notes.holder(i), notes.firstAlias(i)};
    const size_t known = state.datatypes.size();
    if (first.second == notes.lastAlias(i)) continue;
    if (const auto it = fruitless.find(first);
        !state.settings.verbose && it != fruitless.end() && it->second == known) {
      continue;
    }
    const auto version = run.includedVersions.find(i);
    SharedAliases* shared = state.settings.verbose || version == run.includedVersions.end()
                                ? nullptr
                                : run.options.sharedAliases;
    if (shared != nullptr && shared->repeat(state, version->second)) {
      ++run.stats.passTwoShared;
    } else {
      if (shared != nullptr) shared->begin(state, version->second);
      learnNotedAliases(state, i);
      if (shared != nullptr) shared->end(state);
    }
    if (state.datatypes.size() == known) {
      fruitless[first] = known;
    } else {
      fruitless.erase(first);
    }
  }
  state.at.standing.structDepth = notes.depth().after(state.at.standing.structDepth);
}

// Pass 4 counted on two threads, when that is worth it: prints what counting on one thread
// prints. False, having printed and counted nothing, when it is not worth it.
bool runPassFourOnTwoThreads(AnalysisState& state, PassRun& run) {
  if (!worthTwoThreads(state, run.options.twoThreadLines)) return false;
  std::vector<CountedEntry> entries;
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    if (takeUpEntry(state, i)) entries.push_back({i, state.at.currentFile});
  }
  state.out.print(kPass, state.at.pass);
  state.out.flush();
  const std::vector<char> opened = countOnTwoThreads(state, entries, run.stats.passFourRepeats);
  run.stats.passFourOnTwoThreads = true;
  for (size_t k = 0; k < entries.size(); ++k) {
    takeUpEntry(state, entries[k].entry);
    state.out.print(kProcessingFile, state.at.currentFile);
    if (!opened[k]) {
      noteUnreadable(state, entries[k].entry, run);
    }
  }
  return true;
}

}  // namespace

void runPasses(AnalysisState& state, LineReader& reader, const PassOptions& options,
               UnreadableFiles& unreadable, NamePool& texts) {
  PassRun run{options, unreadable, texts, {}, std::nullopt, std::nullopt, {}, {}};
  const bool readEveryPass = options.readEveryPass;
  for (int pass = 1; pass <= options.lastPass; ++pass) {
    if (options.stop && options.stop()) break;
    state.at.pass = pass;
    if (pass == 2 && !readEveryPass && !state.hooks.readingNotes.full()) {
      replayPassTwo(state, run);
      run.stats.passTwoReplayed = true;
      continue;
    }
    if (pass == 4 && options.reach != nullptr) {
      state.reachRecorder =
          &options.reach->emplace(state.found.procsAndLabels, state.found.globalVars);
    } else if (pass == 4 && !readEveryPass && !options.sharesListed &&
               runPassFourOnTwoThreads(state, run)) {
      continue;
    }
    if (pass >= 3 && !readEveryPass && !state.settings.verbose && !state.settings.masm.names) {
      std::vector<size_t> entries(state.sourceFiles.size());
      std::iota(entries.begin(), entries.end(), size_t{0});
      run.repeated = filesNamedMoreThanOnce(state.sourceFiles, entries);
    }
    if (pass == 3 && !readEveryPass && !state.settings.verbose && !options.sharesListed) {
      run.readAhead.emplace(state, options.twoThreadLines);
    }
    if (pass == 4 && options.sharedCounts != nullptr) options.sharedCounts->begin();
    runPass(state, reader, run);
    if (pass == 4 && options.sharedCounts != nullptr) options.sharedCounts->settle(state);
    // A helper lives within its pass.
    run.readAhead.reset();
  }
  if (options.stats != nullptr) *options.stats = run.stats;
}

}  // namespace deadsym
