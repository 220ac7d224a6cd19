#include "driver/pass_ways.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/discovery.h"
#include "driver/read_source.h"
#include "text/name_set.h"

namespace deadsym {
namespace {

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
bool repeatFirstPassReading(AnalysisState& state, const std::optional<FileVersion>& version) {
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
bool repeatSharedReading(AnalysisState& state, const std::optional<FileVersion>& version,
                         SharedNotes& shared) {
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
void shareReading(const AnalysisState& state, const std::optional<FileVersion>& version,
                  SharedNotes& shared) {
  // The notes that programs borrow from must never give up what they hold: a reading that
  // would take them past their bound is not kept.
  if (!version.has_value() || state.hooks.readingNotes.full() ||
      !shared.notes.holds(state.hooks.readingNotes, state.at.currentEntry)) {
    return;
  }
  shared.notes.copyEntry(shared.entries++, state.hooks.readingNotes, state.at.currentEntry,
                         *version);
}

// Pass 3's helper thread may have read the entry already.
WayOutcome takeOverFromHelper(EntryInPass& e) {
  // It may wait for the helper's reading of the file: the progress line is shown first.
  e.state.out.flush();
  switch (e.run.readAhead->takeUp(e.state, e.index)) {
    case AheadOutcome::kTakenOver:
      ++e.run.stats.readAheadTakenOver;
      return WayOutcome::kDone;
    case AheadOutcome::kUnopenable:
      return WayOutcome::kUnopenable;
    case AheadOutcome::kRead:
      break;
  }
  return WayOutcome::kLeft;
}

// Opens the file of the entry for a way that reads it, once. False when it cannot be opened.
bool opened(EntryInPass& e) {
  if (e.open) return true;
  // The progress line is shown before the file is opened: if opening or reading it never ends
  // (a FIFO without a writer, a device), what was printed tells which file it is. A file that
  // is not opened cannot block, and is not worth a write of its own.
  e.state.out.flush();
  e.open = e.reader.open(std::string(e.state.at.currentFile));
  return e.open;
}

// Not a way of doing the entry, but the step every way after it needs: the version of the file
// as it stands. Where a kept reading may stand for the file, it is told without opening the
// file where the file system can, so that only the files that are read are opened (the
// headers of a collection's programs were opened once a program and a pass for their version
// alone); where none may, the file is opened at once, and its version read from it. Pass 1
// also notes which file it is.
WayOutcome findVersion(EntryInPass& e, bool beforeOpening) {
  AnalysisState& state = e.state;
  const std::string name(state.at.currentFile);
  if (beforeOpening) e.version = state.files.versionOf(name);
  if (!e.version.has_value()) {
    if (!opened(e)) return WayOutcome::kUnopenable;
    e.version = e.reader.version();
  }
  e.sharesReadings = (state.sourceFiles[e.index].includedBy >= 0 || e.run.options.sharesListed) &&
                     e.version.has_value();
  e.sharesNotes = e.sharesReadings || (e.run.options.notesOfListedFiles && e.version.has_value());
  if (state.at.pass == 1) {
    state.sourceFiles[e.index].setIdentity(e.version.has_value() ? e.version->identity
                                                                 : state.files.identify(name));
    if (e.run.options.sharedAliases != nullptr && e.sharesReadings) {
      e.run.includedVersions.emplace(e.index, *e.version);
    }
  }
  return WayOutcome::kLeft;
}

WayOutcome findVersionUnopened(EntryInPass& e) {
  return findVersion(e, true);
}

WayOutcome findVersionByOpening(EntryInPass& e) {
  return findVersion(e, false);
}

// Whether pass 3 repeats kept tapes of the entry's file, and tapes it when it reads it: not
// under -v, which prints every declaration it reads.
bool keepsDeclarations(const AnalysisState& state, const PassOptions& options) {
  return state.at.pass == 3 && options.sharedDeclarations != nullptr && !state.settings.verbose;
}

// Pass 1: the file was read before in this pass as it stands now.
WayOutcome repeatEarlierNotes(EntryInPass& e) {
  if (!repeatFirstPassReading(e.state, e.version)) return WayOutcome::kLeft;
  ++e.run.stats.passOneRepeats;
  return WayOutcome::kDone;
}

// Pass 1: an earlier run noted the file as it stands now.
WayOutcome repeatKeptNotes(EntryInPass& e) {
  if (!e.sharesNotes || !repeatSharedReading(e.state, e.version, *e.run.options.shared)) {
    return WayOutcome::kLeft;
  }
  ++e.run.stats.passOneShared;
  return WayOutcome::kDone;
}

// Pass 3: an earlier run taped a reading of the file that stands for this one.
WayOutcome repeatKeptDeclarations(EntryInPass& e) {
  if (!e.sharesReadings || !e.run.options.sharedDeclarations->repeat(e.state, *e.version)) {
    return WayOutcome::kLeft;
  }
  ++e.run.stats.passThreeShared;
  return WayOutcome::kDone;
}

// Pass 4: an earlier run kept the file's lines as pass 4 counts them; or, if none stands for
// this reading, the reading keeps them.
WayOutcome repeatKeptCounts(EntryInPass& e) {
  if (!e.sharesReadings) return WayOutcome::kLeft;
  SharedCounts& kept = *e.run.options.sharedCounts;
  if (kept.repeat(e.state, *e.version)) {
    ++e.run.stats.passFourShared;
    return WayOutcome::kDone;
  }
  e.keepsCounts = kept.mayKeep(*e.version);
  return WayOutcome::kLeft;
}

// Passes 3 and 4: the file was read before in this pass as it stands now; or, if it is read
// again later, the reading is taped.
WayOutcome repeatTapedReading(EntryInPass& e) {
  // Lines kept for other runs are counted from once read; no tape of this run's is needed.
  if (e.keepsCounts) return WayOutcome::kLeft;
  AnalysisState& state = e.state;
  RepeatedReadings& repeated = *e.run.repeated;
  const bool done = state.at.pass == 3
                        ? repeatDeclaringReading(state, e.version, repeated, e.taping)
                        : repeatCountingReading(state.references, e.version, repeated, e.taping);
  if (!done) return WayOutcome::kLeft;
  ++(state.at.pass == 3 ? e.run.stats.passThreeRepeats : e.run.stats.passFourRepeats);
  return WayOutcome::kDone;
}

// Pass 1: reads the file, noting what a later reading may repeat, for this run and, where
// they are kept, for later runs.
WayOutcome readAndNote(EntryInPass& e) {
  AnalysisState& state = e.state;
  if (!opened(e)) return WayOutcome::kUnopenable;
  state.hooks.readingNotes.beginEntry(e.index);
  readSourceFile(state, e.reader);
  state.hooks.readingNotes.endEntry(state.at.lineNumber, e.version);
  if (e.run.options.shared != nullptr && e.sharesNotes) {
    shareReading(state, e.version, *e.run.options.shared);
  }
  return WayOutcome::kDone;
}

// Passes 2 to 4: reads the file, recording what the ways before asked for.
WayOutcome readAndRecord(EntryInPass& e) {
  AnalysisState& state = e.state;
  if (!opened(e)) return WayOutcome::kUnopenable;
  SharedDeclarations* tapesKept = e.sharesReadings && keepsDeclarations(state, e.run.options)
                                      ? e.run.options.sharedDeclarations
                                      : nullptr;
  if (tapesKept != nullptr) tapesKept->begin(state, *e.version);
  if (e.keepsCounts) {
    e.run.options.sharedCounts->readAndKeep(state, e.reader, *e.version);
  } else {
    readSourceFile(state, e.reader);
  }
  if (tapesKept != nullptr) tapesKept->end(state);
  if (state.at.pass == 3) {
    endDeclaringTape(state, e.taping);
  } else {
    endCountingTape(state.references, e.taping);
  }
  return WayOutcome::kDone;
}

}  // namespace

// The one place that decides which ways a pass may take, in the order it tries them: take
// the entry over from the helper thread, else repeat a kept reading, else read it, recording
// what later readings may repeat. Verbose runs print every declaration and reference, which
// no kept reading holds.
std::vector<Way> waysOf(const AnalysisState& state, const PassRun& run) {
  const PassOptions& options = run.options;
  std::vector<Way> repeats;
  Way read = readAndRecord;
  if (state.at.pass == 1) {
    if (!options.readEveryPass) repeats.push_back(repeatEarlierNotes);
    if (options.shared != nullptr) repeats.push_back(repeatKeptNotes);
    read = readAndNote;
  } else {
    if (keepsDeclarations(state, options)) repeats.push_back(repeatKeptDeclarations);
    if (state.at.pass == 4 && options.sharedCounts != nullptr && !state.settings.verbose) {
      repeats.push_back(repeatKeptCounts);
    }
    if (run.repeated.has_value()) repeats.push_back(repeatTapedReading);
  }
  std::vector<Way> ways;
  if (run.readAhead.has_value()) ways.push_back(takeOverFromHelper);
  // A file no kept reading may stand for is read: opened at once, not asked about first.
  ways.push_back(repeats.empty() ? findVersionByOpening : findVersionUnopened);
  ways.insert(ways.end(), repeats.begin(), repeats.end());
  ways.push_back(read);
  return ways;
}

}  // namespace deadsym
