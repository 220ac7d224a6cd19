#include "driver/read_ahead.h"

#include <algorithm>
#include <map>
#include <set>

#include "driver/helper_state.h"
#include "driver/read_source.h"
#include "driver/two_threads.h"
#include "text/line_reader.h"

namespace deadsym {
namespace {

// The helper stays at most this many files ahead of pass 3: the records of the files read
// ahead wait in memory until pass 3 takes them over.
constexpr size_t kFilesAhead = 4;
// After this many readings in a row that could not stand (a project whose procedures are
// never seen to end), the helper stops, and pass 3 reads every file itself.
constexpr int kRefusals = 2;

// Moves the records of `from` to the end of `to`, as declared in the current file of `state`.
// A local's procedure name moves to the names of `state`.
// Their names move to the names of `state` too: the helper's go with it.
void takeOverRecords(AnalysisState& state, const SymbolList& from, SymbolList& to) {
  for (const Symbol& record : from) {
    Symbol& symbol = to.emplace_back(record);
    symbol.name = state.names.keep(symbol.name);
    symbol.fileName = state.at.currentFile;
    if (!symbol.procName.empty()) symbol.procName = state.names.intern(symbol.procName);
  }
}

}  // namespace

ReadAhead::ReadAhead(const AnalysisState& state, size_t leastLines) {
  if (!twoThreadsPay(state, leastLines)) return;
  // Only files the list names once: the readings of a file named again are repeated by pass 3
  // itself (see repeated_readings.h). Each goes to the thread with fewer lines so far.
  std::map<FileIdentity, int> named;
  for (const SourceFile& entry : state.sourceFiles) {
    if (entry.identity().has_value() && !entry.name.empty() && !entry.skip && !entry.unreadable) {
      ++named[*entry.identity()];
    }
  }
  std::set<FileIdentity> seen;
  size_t lines[2] = {0, 0};
  std::vector<std::pair<size_t, std::string>> files;
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    const SourceFile& entry = state.sourceFiles[i];
    if (entry.name.empty() || entry.skip) continue;
    const auto fileLines = static_cast<size_t>(state.hooks.readingNotes.lines(i));
    const auto it = entry.identity().has_value() ? named.find(*entry.identity()) : named.end();
    if (it != named.end() && it->second == 1 && lines[1] < lines[0]) {
      files.emplace_back(i, entry.name);
      lines[1] += fileLines;
    } else if (!entry.identity().has_value() || seen.insert(*entry.identity()).second) {
      lines[0] += fileLines;
    }
  }
  if (files.empty()) return;
  nowhere_ = std::make_unique<Output>();
  sandbox_ = helperState(state, 3, *nowhere_);
  // Without a second thread, pass 3 reads every file.
  std::vector<size_t> entries;
  entries.reserve(files.size());
  for (const auto& file : files)
    entries.push_back(file.first);
  handover_.start(entries, [this, files = std::move(files)] { readAll(files); });
}

void ReadAhead::readAll(const std::vector<std::pair<size_t, std::string>>& files) {
  AnalysisState& box = *sandbox_;
  LineReader reader(box.files);
  SymbolList dropped;
  for (size_t k = 0; k < files.size(); ++k) {
    {
      MutexHold hold(handover_.mutex());
      if (!handover_.wait(hold,
                          [&](const Shared& shared) { return k < shared.taken + kFilesAhead; }))
        return;
    }
    Reading reading;
    try {
      const auto& [entry, name] = files[k];
      if (reader.open(name)) {
        reading.opened = true;
        // Outside any procedure and structure, no locals open, and no procedure yet whose
        // name a local would take.
        box.at.currentEntry = entry;
        box.at.currentFile = box.names.intern(name);
        box.at.masmFile = MasmFileState();
        box.at.lineNumber = 0;
        box.at.standing = Standing();
        readSourceFile(box, reader);
        reader.close();
        reading.closed = box.found.procLocals.empty();
        if (!reading.closed) {
          box.found.procLocals.close(box.references, dropped);
          dropped.clear();
        }
        reading.globalVars.swap(box.found.globalVars);
        reading.procsAndLabels.swap(box.found.procsAndLabels);
        reading.unrefLocals.swap(box.found.unrefLocals);
        reading.referencedLocals.swap(box.found.referencedLocals);
        reading.anonymousLabels.swap(box.found.anonymousLabels);
        reading.standing = box.at.standing;
        reading.lines = box.at.lineNumber;
      }
    } catch (...) {
      // Pass 3 reads this file and those after it itself: if it fails there too, it fails
      // as it would without a helper.
      handover_.stop();
      return;
    }
    handover_.put(k, std::move(reading));
  }
}

ReadAhead::Outcome ReadAhead::takeUp(AnalysisState& state, size_t entry) {
  const std::optional<size_t> at = handover_.placeOf(entry);
  if (!at.has_value()) return Outcome::kRead;
  const size_t k = *at;
  Reading reading;
  {
    MutexHold hold(handover_.mutex());
    handover_.shared().taken = k + 1;
    handover_.notify();
    std::optional<Reading> taken = handover_.take(hold, k);
    if (!taken.has_value()) return Outcome::kRead;
    reading = std::move(*taken);
  }
  if (!reading.opened) return Outcome::kUnopenable;
  // The reading ahead began outside any procedure and structure, so with no locals open (they
  // are open only inside a procedure); a local declared before the file's first procedure
  // took no procedure name, where pass 3 would give it the name of the last procedure before
  // the file.
  const auto withoutProc = [](const SymbolList& locals) {
    return std::any_of(locals.begin(), locals.end(),
                       [](const Symbol& symbol) { return symbol.procName.empty(); });
  };
  const bool localWithoutProc =
      withoutProc(reading.unrefLocals) || withoutProc(reading.referencedLocals);
  const bool stands = reading.closed && !state.at.standing.insideProc &&
                      state.at.standing.structDepth == 0 &&
                      (!localWithoutProc || state.at.standing.currentProc.empty());
  if (!stands) {
    if (++refused_ >= kRefusals) handover_.stop();
    return Outcome::kRead;
  }
  refused_ = 0;
  const size_t firstRecord = state.found.procsAndLabels.size();
  takeOverRecords(state, reading.globalVars, state.found.globalVars);
  takeOverRecords(state, reading.procsAndLabels, state.found.procsAndLabels);
  takeOverRecords(state, reading.unrefLocals, state.found.unrefLocals);
  takeOverRecords(state, reading.referencedLocals, state.found.referencedLocals);
  // The labels' records are copies now, further on in the list.
  for (AnonymousLabel label : reading.anonymousLabels) {
    label.record += firstRecord;
    label.symbol = &state.found.procsAndLabels[label.record];
    state.found.anonymousLabels.push_back(label);
  }
  // Where the reading left pass 3, but for the procedure: a file that opened none leaves the
  // last one before it current. (The open locals were none before and are none after.)
  Standing after = reading.standing;
  after.currentProc = after.currentProc.empty() ? state.at.standing.currentProc
                                                : state.names.intern(after.currentProc);
  state.at.standing = after;
  state.at.lineNumber = reading.lines;
  return Outcome::kTakenOver;
}

}  // namespace deadsym
