#include "driver/notes_ahead.h"

#include <map>
#include <string_view>
#include <utility>

#include "driver/helper_state.h"
#include "driver/read_source.h"
#include "text/line_reader.h"

namespace deadsym {

NotesAhead::NotesAhead(const AnalysisState& state, size_t first, bool anyMachine) {
  if (!anyMachine && std::thread::hardware_concurrency() < 2) return;
  // Only files the list names once: pass 1 repeats its own reading of a file named again.
  std::map<std::string_view, int> named;
  for (const SourceFile& entry : state.sourceFiles) {
    if (!entry.name.empty() && !entry.skip) ++named[entry.name];
  }
  for (size_t i = first; i < state.sourceFiles.size(); ++i) {
    const SourceFile& entry = state.sourceFiles[i];
    if (entry.name.empty() || entry.skip || named[entry.name] != 1) continue;
    entries_.push_back(i);
    names_.push_back(entry.name);
  }
  if (entries_.size() < 2) return;
  nowhere_ = std::make_unique<Output>();
  sandbox_ = helperState(state, 1, *nowhere_);
  // Without a second thread, pass 1 reads every file.
  handover_.start(entries_, [this] { readAll(); });
}

void NotesAhead::readAll() {
  AnalysisState& box = *sandbox_;
  LineReader reader(box.files);
  for (;;) {
    size_t place = 0;
    {
      const MutexHold hold(handover_.mutex());
      Shared& shared = handover_.shared();
      // Notes read ahead wait in memory until pass 1 takes them over: no more of them than
      // pass 1 itself keeps.
      if (handover_.stopped() || shared.front + shared.back >= entries_.size() ||
          shared.held > kReadingNotesBound) {
        return;
      }
      place = entries_.size() - 1 - shared.back;
      ++shared.back;
    }
    Reading reading;
    try {
      if (reader.open(names_[place])) {
        reading.opened = true;
        box.readingNotes = ReadingNotes();
        box.readingNotes.beginEntry(0);
        box.masmFile = MasmFileState();
        box.lineNumber = 0;
        readSourceFile(box, reader);
        reading.lines = box.lineNumber;
        reading.version = reader.version();
        reader.close();
        reading.notes = std::move(box.readingNotes);
      }
    } catch (...) {
      // Pass 1 reads this file itself: if it fails there too, it fails as it would without a
      // helper.
      handover_.stop();
      return;
    }
    {
      const MutexHold hold(handover_.mutex());
      handover_.shared().held += reading.notes.bytes();
    }
    handover_.put(place, std::move(reading));
  }
}

NotesAhead::Outcome NotesAhead::takeUp(AnalysisState& state, size_t entry) {
  const std::optional<size_t> at = handover_.placeOf(entry);
  if (!at.has_value()) return Outcome::kRead;
  const size_t place = *at;
  Reading reading;
  {
    MutexHold hold(handover_.mutex());
    Shared& shared = handover_.shared();
    if (place < entries_.size() - shared.back) {
      shared.front = place + 1;  // pass 1's to read: the helper does not take it now
      return Outcome::kRead;
    }
    std::optional<Reading> taken = handover_.take(hold, place);
    if (!taken.has_value()) return Outcome::kRead;
    reading = std::move(*taken);
    shared.held -= reading.notes.bytes();
  }
  if (!reading.opened) return Outcome::kUnopenable;
  if (reading.notes.full()) return Outcome::kRead;
  state.readingNotes.copyEntry(entry, reading.notes, 0, reading.lines, reading.version);
  // Notes given up hold nothing to act on: the file is read as it is without notes.
  if (state.readingNotes.full()) return Outcome::kRead;
  return Outcome::kTakenOver;
}

}  // namespace deadsym
