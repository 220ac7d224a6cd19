// The four passes over the source list. Each pass reads the files of the list in order,
// except where an earlier reading already tells what a reading would find: pass 2 works from
// what pass 1 noted, and passes 1, 3 and 4 repeat an earlier reading of a file for a later
// reading of the same, unchanged file (an include that every module names). On large
// projects, passes 3 and 4 also read on a second thread (read_ahead.h, counting_threads.h).
// The output is that of reading every file in every pass on one thread.
#ifndef DEADSYM_DRIVER_PASSES_H_
#define DEADSYM_DRIVER_PASSES_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/reach_recorder.h"
#include "analysis/report.h"
#include "analysis/state.h"
#include "driver/path_stats.h"
#include "driver/shared_aliases.h"
#include "driver/shared_counts.h"
#include "driver/shared_declarations.h"
#include "driver/two_threads.h"
#include "text/line_reader.h"
#include "text/name_pool.h"
#include "text/name_set.h"

namespace deadsym {

// Pass 1's notes of the files that earlier runs of the passes included (the programs of a
// run split into programs), or read (the runs of one project, one after another: run_cache.h):
// a later run does what they noted instead of reading such a file again, as one run does for a
// file it names twice. Pass 1 of a file does the same whatever
// the run: its include and structure lines, its alias lines and its structure steps are the
// file's own. A run's notes borrow these entries (they are not copied), so the shared notes
// must outlive every run that took them up.
//
// A reading's structures are datatypes of every run that takes it up: their names are made
// once into a batch that those runs' datatype tables share (not under -v, which prints each).
struct SharedNotes {
  ReadingNotes notes;
  size_t entries = 0;  // how many readings it holds
  std::unordered_map<size_t, std::shared_ptr<const NameSet>> structures;  // by reading
};

struct PassOptions {
  // Every pass reads every file, on one thread (see RunOptions).
  bool readEveryPass = false;
  // Passes 3 and 4 may read on two threads from this many lines on (see kTwoThreadLines),
  // when the machine has two cores; at 0, whatever the machine and the lines.
  size_t twoThreadLines = kTwoThreadLines;
  // Where to count what the ways of not reading a file did; null for nowhere.
  PathStats* stats = nullptr;
  // A file that cannot be opened has the reason on its line (runs with a long switch).
  bool givesReasons = false;
  // The report names the files that could not be opened (--strict, the formats other than
  // text). A run that neither does that nor gives reasons notes none of them: its report would
  // never read the notes, and a list of a million missing names would keep a million.
  bool reportsUnreadable = false;
  // The passes stop after this one: a run that only wants to know what the sources include
  // stops after pass 1.
  int lastPass = 4;
  // Where pass 1 notes the lines of each entry it reads, by entry; null for nowhere.
  std::vector<int64_t>* entryLines = nullptr;
  // Where pass 1 finds and keeps the notes of included files across runs; null for nowhere.
  SharedNotes* shared = nullptr;
  // Where pass 2 finds and tapes what the alias lines of included files make across runs;
  // null for nowhere.
  SharedAliases* sharedAliases = nullptr;
  // Where pass 3 finds and tapes the readings of included files across runs; null for nowhere.
  SharedDeclarations* sharedDeclarations = nullptr;
  // Where pass 4 finds and keeps the counts of included files across runs; null for nowhere.
  SharedCounts* sharedCounts = nullptr;
  // The four above keep and repeat the readings of every file, not only of includes: the runs
  // that take them up are runs of one project after one another (run_cache.h). Passes 3 and 4
  // then read on one thread, which keeps what it reads for the next run.
  bool sharesListed = false;
  // --reach: made before pass 4, which then notes whose lines name which items as it counts
  // them, on one thread and reading every file.
  std::optional<ReachRecorder>* reach = nullptr;
  // Pass 1 keeps and repeats the notes of every file, not only of includes: the programs of a
  // collection (--each), whose listed files the pass that finds the programs read before them.
  bool notesOfListedFiles = false;
  // Asked before each pass and each file this thread reads, where set: true stops the passes
  // (see RunOptions::stop).
  std::function<bool()> stop = nullptr;
};

// Runs passes 1 to 4 over state.sourceFiles with `reader`. A source file that cannot be opened
// is added to `unreadable` once (where the options ask for it: see reportsUnreadable), with the
// include line that named it; the texts it views are
// kept in `texts`, which must outlive them (a run of --each reads each program with a state of
// its own, which goes before the report).
void runPasses(AnalysisState& state, LineReader& reader, const PassOptions& options,
               UnreadableFiles& unreadable, NamePool& texts);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_PASSES_H_
