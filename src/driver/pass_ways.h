// The ways a pass may do what reading one entry of the source list does: take it over from a
// helper thread that read it, repeat a reading kept from earlier (in this pass, or by an
// earlier run), or read the file, recording what later readings may repeat. They share one
// signature, and waysOf() alone decides which of them a pass may take.
#ifndef DEADSYM_DRIVER_PASS_WAYS_H_
#define DEADSYM_DRIVER_PASS_WAYS_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/state.h"
#include "driver/pass_run.h"
#include "driver/repeated_readings.h"
#include "text/line_reader.h"
#include "text/platform.h"

namespace deadsym {

// One entry of the list as a pass takes it up, and what the ways of doing it find out about
// it on the way: each way either does what reading the entry does, or leaves it to the next.
struct EntryInPass {
  AnalysisState& state;
  size_t index;  // in the source list
  LineReader& reader;
  PassRun& run;
  // The version of its file as it stands, and whether the file is open in `reader` (only a
  // way that reads it opens it).
  std::optional<FileVersion> version;
  bool open = false;
  // Whether its readings may be kept for other runs or taken from them: an include, or any
  // file when the runs are of one project after one another; a file with a version. Known
  // once the version is.
  bool sharesReadings = false;
  // Whether pass 1's notes of it may be kept for other runs or taken from them: as above, and
  // listed files too where the run asks.
  bool sharesNotes = false;
  // What the reading, if it comes to that, records for later readings to repeat.
  RepeatedReading* taping = nullptr;  // this pass's tape of a file read again later
  bool keepsCounts = false;           // pass 4 keeps the lines as it counts them
};

enum class WayOutcome {
  kDone,        // the entry is done: read, repeated or taken over
  kLeft,        // left to the next way
  kUnopenable,  // the file cannot be opened
};

// Every way of doing an entry has this one signature; a pass tries the ways waysOf() gives it
// in order, until one does the entry.
using Way = WayOutcome (*)(EntryInPass&);

// The ways pass `state.at.pass` may take, in the order it tries them: take the entry over from
// the helper thread, else repeat a kept reading, else read it while recording. After the
// helper's comes the step that finds the file's version for those after it.
std::vector<Way> waysOf(const AnalysisState& state, const PassRun& run);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_PASS_WAYS_H_
