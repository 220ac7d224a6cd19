// Pass 3 with a second thread reading ahead. Most modules of a project begin outside any
// procedure and structure, with no locals open, and declare what they declare whatever came
// before them (what --masm keeps of a file, its COMMENT blocks, macro bodies and anonymous
// labels, is the file's own). So a helper thread reads some of the files that the list names once,
// each as if pass 3 stood so at its start, into records of its own. When pass 3 comes to such a
// file and stands so, it takes those records over instead of reading the file; otherwise it reads
// the file itself. Either way the records, their order and the output are those of reading.
#ifndef DEADSYM_DRIVER_READ_AHEAD_H_
#define DEADSYM_DRIVER_READ_AHEAD_H_

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/state.h"
#include "driver/ahead.h"

namespace deadsym {

class ReadAhead {
 public:
  // kTakenOver: the reading ahead stood, and its records are the state's now.
  using Outcome = AheadOutcome;

  // Starts reading ahead, on a thread of its own, some of the entries of `state.sourceFiles`
  // that pass 3 reads, if twoThreadsPay(state, leastLines) (see two_threads.h). Reads nothing ahead
  // when that is not worth it, or no thread can be had. REQUIRES: pass 3 has not begun; it prints
  // nothing but the file names (no -v). Lifetime: `state` outlives this; its datatypes do not
  // change while it lives.
  ReadAhead(const AnalysisState& state, size_t leastLines);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Called by pass 3 for list entry `entry`, the current file of `state`, before it opens it:
  // waits for the reading ahead of the entry, if there is one, and takes its records over if
  // it can stand for a reading now.
  Outcome takeUp(AnalysisState& state, size_t entry);

 private:
  // One file read ahead.
  struct Reading {
    bool opened = false;
    bool closed = false;  // it ended with no locals open: it may stand
    SymbolList globalVars, procsAndLabels, unrefLocals;
    SymbolList referencedLocals;                  // kept only for a run that hands its records back
    std::vector<AnonymousLabel> anonymousLabels;  // --masm
    Standing standing;  // where it left pass 3; the procedure in the helper's names
    int64_t lines = 0;
  };

  // The entries to read, in order, each with its name.
  void readAll(const std::vector<std::pair<size_t, std::string>>& files);

  std::unique_ptr<AnalysisState> sandbox_;  // the helper's own state
  std::unique_ptr<Output> nowhere_;
  int refused_ = 0;  // readings in a row that could not stand
  // What pass 3 and the helper share besides the readings.
  struct Shared {
    size_t taken = 0;  // readings pass 3 has come to
  };
  // Declared last: it stops and joins the helper first, and what the helper read and pass 3
  // did not take over goes with it.
  Handover<Reading, Shared> handover_;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_READ_AHEAD_H_
