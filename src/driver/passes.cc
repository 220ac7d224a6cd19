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
#include "driver/read_ahead.h"
#include "driver/read_source.h"
#include "driver/repeated_readings.h"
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

// What one run of the passes keeps besides the analysis.
struct PassRun {
  PassOptions options;
  UnreadableFiles& unreadable;
  NamePool& texts;  // what `unreadable` views
  // The sources this run noted in `unreadable`, each once, found by name. Each entry keeps
  // where its file was noted (SourceFile::notedAt), so later passes need not look it up.
  IndexTable unreadableSources;
  std::optional<RepeatedReadings> repeated;  // set for passes 3 and 4 when they may repeat
  std::optional<ReadAhead> readAhead;        // pass 3's helper
  // Pass 1: the version of each shared entry (an include) it read or repeated, when pass 2 may
  // share what the entry's alias lines make with other runs.
  std::map<size_t, FileVersion> includedVersions;
  PathStats stats;
};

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

// Pass 1 acts only on include lines, structures and structure ends: where the notes of the
// current entry hold what reading it finds, it does what they noted, in their order, at their
// line numbers, instead of reading the file. Its structures are learnt from `structures`
// instead, when that is not null.
void actOnNotes(AnalysisState& state, const std::shared_ptr<const NameSet>* structures = nullptr) {
  const ReadingNotes& notes = state.hooks.readingNotes;
  const size_t entry = state.at.currentEntry;
  for (size_t at = notes.firstCall(entry); at < notes.lastCall(entry); ++at) {
    const ReadingNotes::Call call = notes.call(entry, at);
    state.at.lineNumber = call.number;
    if (call.include) {
      followInclude(state, "include", call.word);
    } else if (structures == nullptr) {
      addStructDatatype(state, call.word);
    }
  }
  if (structures != nullptr) state.datatypes.appendAll(*structures);
  state.at.standing.structDepth = notes.depth(entry).after(state.at.standing.structDepth);
  state.at.lineNumber = notes.lines(entry);
}

// A file that pass 1 read before as the file stands now is not read again.
bool repeatFirstPassReading(AnalysisState& state, const LineReader& reader) {
  const std::optional<FileVersion> version = reader.version();
  if (!version.has_value()) return false;
  ReadingNotes& notes = state.hooks.readingNotes;
  const std::optional<size_t> earlier = notes.readingOf(*version);
  if (!earlier.has_value()) return false;
  notes.repeatEntry(state.at.currentEntry, *earlier);
  actOnNotes(state);
  return true;
}

// An included file that an earlier run's pass 1 read as the file stands now is not read
// again: this run does what that reading noted.
bool repeatSharedReading(AnalysisState& state, const LineReader& reader, SharedNotes& shared) {
  const std::optional<FileVersion> version = reader.version();
  if (!version.has_value() || state.hooks.readingNotes.full()) return false;
  const std::optional<size_t> earlier = shared.notes.readingOf(*version);
  if (!earlier.has_value()) return false;
  state.hooks.readingNotes.borrowEntry(state.at.currentEntry, shared.notes, *earlier, *version);
  if (state.settings.verbose) {
    actOnNotes(state);
    return true;
  }
  std::shared_ptr<const NameSet>& structures = shared.structures[*earlier];
  if (structures == nullptr) {
    auto names = std::make_shared<NameSet>();
    for (size_t at = shared.notes.firstCall(*earlier); at < shared.notes.lastCall(*earlier); ++at) {
      const ReadingNotes::Call call = shared.notes.call(*earlier, at);
      if (!call.include) names->add(call.word);
    }
    structures = std::move(names);
  }
  actOnNotes(state, &structures);
  return true;
}

// Keeps pass 1's notes of an included file for later runs.
void shareReading(const AnalysisState& state, const LineReader& reader, SharedNotes& shared) {
  const std::optional<FileVersion> version = reader.version();
  // The notes that programs borrow from must never give up what they hold: a reading that
  // would take them past their bound is not kept.
  if (!version.has_value() || state.hooks.readingNotes.full() ||
      !shared.notes.holds(state.hooks.readingNotes, state.at.currentEntry)) {
    return;
  }
  shared.notes.copyEntry(shared.entries++, state.hooks.readingNotes, state.at.currentEntry,
                         *version);
}

// Whether the readings of entry `i` may be shared with other runs: an include, or any file
// when the runs are of one project after one another; a file with a version.
bool sharesEntry(const AnalysisState& state, size_t i, const PassRun& run,
                 const LineReader& reader) {
  return (state.sourceFiles[i].includedBy >= 0 || run.options.sharesListed) &&
         reader.version().has_value();
}

// Whether pass 4 of entry `i` may be counted from the lines kept of it, with no line printed
// for each reference.
bool sharesCounts(const AnalysisState& state, size_t i, const PassRun& run,
                  const LineReader& reader) {
  return state.at.pass == 4 && run.options.sharedCounts != nullptr && !state.settings.verbose &&
         sharesEntry(state, i, run, reader);
}

// Whether pass 3 of entry `i` may be repeated from, or taped for, the readings of other runs,
// with no line printed for each declaration.
bool sharesDeclarations(const AnalysisState& state, size_t i, const PassRun& run,
                        const LineReader& reader) {
  return state.at.pass == 3 && run.options.sharedDeclarations != nullptr &&
         !state.settings.verbose && sharesEntry(state, i, run, reader);
}

// The list is read by index and its length looked at again before every entry: include
// lines of pass 1 append names that the same pass then reads.
void runPass(AnalysisState& state, LineReader& reader, PassRun& run) {
  state.out.print(kPass, state.at.pass);
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    if (run.options.stop && run.options.stop()) return;
    if (!takeUpEntry(state, i)) continue;
    state.at.masmFile = MasmFileState();
    state.out.print(kProcessingFile, state.at.currentFile);
    // Shown before the file is opened: if opening or reading it never ends (a FIFO without a
    // writer, a device), what was printed tells which file it is.
    state.out.flush();
    const std::string name(state.at.currentFile);
    AheadOutcome ahead = AheadOutcome::kRead;
    if (run.readAhead.has_value()) {
      ahead = run.readAhead->takeUp(state, i);
      run.stats.readAheadTakenOver += ahead == AheadOutcome::kTakenOver ? 1 : 0;
    }
    if (ahead == AheadOutcome::kUnopenable) {
      noteUnreadable(state, i, run);
      continue;
    }
    if (ahead == AheadOutcome::kTakenOver) continue;
    if (!reader.open(name)) {
      noteUnreadable(state, i, run);
      continue;
    }
    bool repeated = false;
    bool shared = false;  // repeated from another run's notes
    RepeatedReading* taping = nullptr;
    // Pass 4 of a file whose lines are to be kept reads it once, keeping its lines as it counts
    // them; a later reading of the file, in this run or another, is counted from them.
    bool keepsCounts = false;
    if (state.at.pass == 1) {
      state.sourceFiles[i].setIdentity(state.files.identify(name));
      const bool sharesReadings = sharesEntry(state, i, run, reader);
      if (run.options.sharedAliases != nullptr && sharesReadings) {
        run.includedVersions.emplace(i, *reader.version());
      }
      repeated = !run.options.readEveryPass && repeatFirstPassReading(state, reader);
      shared = !repeated && run.options.shared != nullptr && sharesReadings &&
               repeatSharedReading(state, reader, *run.options.shared);
      repeated = repeated || shared;
      if (!repeated) state.hooks.readingNotes.beginEntry(i);
    } else if (sharesCounts(state, i, run, reader) &&
               run.options.sharedCounts->repeat(state, *reader.version())) {
      ++run.stats.passFourShared;
      reader.close();
      continue;
    } else if (sharesDeclarations(state, i, run, reader) &&
               run.options.sharedDeclarations->repeat(state, *reader.version())) {
      ++run.stats.passThreeShared;
      reader.close();
      continue;
    } else if (sharesCounts(state, i, run, reader) &&
               run.options.sharedCounts->mayKeep(*reader.version())) {
      keepsCounts = true;
    } else if (run.repeated.has_value()) {
      repeated = repeatReading(state.at.pass == 3 ? &state : nullptr, state.references, reader,
                               *run.repeated, taping);
    }
    if (repeated) {
      int64_t& repeats = shared               ? run.stats.passOneShared
                         : state.at.pass == 1 ? run.stats.passOneRepeats
                         : state.at.pass == 3 ? run.stats.passThreeRepeats
                                              : run.stats.passFourRepeats;
      ++repeats;
    } else {
      const bool tapesShared = sharesDeclarations(state, i, run, reader);
      if (tapesShared) run.options.sharedDeclarations->begin(state, *reader.version());
      if (keepsCounts) {
        run.options.sharedCounts->readAndKeep(state, reader, *reader.version());
      } else {
        readSourceFile(state, reader);
      }
      if (tapesShared) run.options.sharedDeclarations->end(state);
      endTaping(state.at.pass == 3 ? &state : nullptr, state.references, taping);
      if (state.at.pass == 1) {
        state.hooks.readingNotes.endEntry(state.at.lineNumber, reader.version());
        if (run.options.shared != nullptr && sharesEntry(state, i, run, reader)) {
          shareReading(state, reader, *run.options.shared);
        }
      }
    }
    reader.close();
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
    if (pass == 4 && !readEveryPass && !options.sharesListed && runPassFourOnTwoThreads(state, run))
      continue;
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
