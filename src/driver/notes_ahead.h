// Pass 1 with a second thread reading from the back of the list. What pass 1 notes of a file
// (its include lines, structure names, alias lines and structure steps: reading_notes.h) is
// the same whatever was read before it, so a helper thread reads files from the last entry of
// the list backwards, each into notes of its own, while pass 1 reads from the first entry on.
// When pass 1 comes to a file the helper read, it takes those notes over and does what they
// noted, in order, as it does for a later reading of an unchanged file. The two meet about the
// middle without knowing how long the files are. Only the entries the list holds when the
// helper starts are read ahead: those that include lines add later are left to pass 1.
#ifndef DEADSYM_DRIVER_NOTES_AHEAD_H_
#define DEADSYM_DRIVER_NOTES_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/state.h"
#include "driver/ahead.h"

namespace deadsym {

class NotesAhead {
 public:
  // kTakenOver: the entry's notes are the state's now, and pass 1 does what they noted.
  using Outcome = AheadOutcome;

  // Starts reading ahead, on a thread of its own, the entries of `state.sourceFiles` from
  // `first` on that the list names once, if there are two of them and the machine has two
  // cores (or `anyMachine`).
  // REQUIRES: pass 1 is about to take up entry `first`. Lifetime: `state` outlives this.
  NotesAhead(const AnalysisState& state, size_t first, bool anyMachine);
  NotesAhead(const NotesAhead&) = delete;
  NotesAhead& operator=(const NotesAhead&) = delete;

  // Called by pass 1 for list entry `entry`, the current file of `state`, before it opens it,
  // and for the entries in list order: pass 1 reads the entry itself unless the helper took
  // it, and then waits for that reading, whose notes become the entry's in `state`.
  Outcome takeUp(AnalysisState& state, size_t entry);

 private:
  // One file read ahead.
  struct Reading {
    bool opened = false;
    ReadingNotes notes;  // of its entry 0
    int64_t lines = 0;
    std::optional<FileVersion> version;
  };

  void readAll();

  std::unique_ptr<AnalysisState> sandbox_;  // the helper's own state
  std::unique_ptr<Output> nowhere_;
  std::vector<size_t> entries_;     // the entries that may be read ahead, in list order
  std::vector<std::string> names_;  // and their names
  // What pass 1 and the helper share besides the readings.
  struct Shared {
    // The helper has taken the last `back` places, pass 1 the first `front`.
    size_t front = 0;
    size_t back = 0;
    size_t held = 0;  // bytes of notes read ahead and not yet taken over
  };
  // Declared last: it stops and joins the helper first, and what the helper read and pass 1
  // did not take over goes with it.
  Handover<Reading, Shared> handover_;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_NOTES_AHEAD_H_
