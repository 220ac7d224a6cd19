// Pass 3 of a header that the programs of a run share (--each), read once for all of them
// where the programs would read it alike; and of every file that the runs of one project, one
// after another, read (run_cache.h), where the runs would read it alike.
//
// Besides the file's lines, what a reading of pass 3 declares depends on where pass 3 stands
// when it starts (inside a procedure or not, the structure depth, the current procedure), on
// the open locals, whose references it counts, and on the program's datatypes: a line at depth
// 0 declares a global when its word 2 is one. The rest it goes by is the run's settings. So a
// reading taped in one program stands for a reading of the same, unchanged file in another
// when that one starts where the taped one started, no locals are open before or after it, and
// the program's datatypes answer every word the taped reading asked about as they answered it
// then (DatatypeQuestions). The records are then made again for the program, and pass 3 goes
// on from where the taped reading left it.
//
// The current procedure matters only to the locals a reading declares before its first PROC
// line: a reading with none, or that leaves none unreferenced, fits whatever procedure is
// current. Verbose runs print every declaration with its line, and read the file. The records
// it makes view the names it keeps: it must outlive the programs' states.
#ifndef DEADSYM_DRIVER_SHARED_DECLARATIONS_H_
#define DEADSYM_DRIVER_SHARED_DECLARATIONS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/state.h"
#include "analysis/symbol.h"
#include "driver/readings_budget.h"
#include "text/datatypes.h"
#include "text/name_pool.h"
#include "text/platform.h"

namespace deadsym {

// One reading of pass 3, taped.
struct TapedReading {
  FileVersion version;
  Standing start, finish;             // names kept by the SharedDeclarations
  bool usesStartProc = false;         // a local it left unreferenced took the starting procedure
  bool setsProc = false;              // it declared a procedure, which finish.currentProc names
  bool keptReferencedLocals = false;  // it was read by a run that keeps them
  size_t recordBytes = 0;             // what its records and their names take
  int64_t lines = 0;
  DatatypeQuestions questions;
  // The records it made, names kept by the SharedDeclarations and no file name; the locals
  // it found referenced, for a run that keeps them.
  std::vector<Symbol> globals, procsAndLabels, unrefLocals, referencedLocals;
  // --masm: its anonymous labels ('@@:'), each its line and where its record is among
  // `procsAndLabels`.
  std::vector<std::pair<int64_t, size_t>> anonymousLabels;
};

class SharedDeclarations {
 public:
  // What it tapes is charged to `budget`, which must outlive it.
  explicit SharedDeclarations(ReadingsBudget& budget) : budget_(budget) {}
  SharedDeclarations(const SharedDeclarations&) = delete;
  SharedDeclarations& operator=(const SharedDeclarations&) = delete;

  // Readings of one file taped at most: programs whose datatypes or standing differ from the
  // first one's get tapes of their own, and past these they read the file.
  static constexpr size_t kTapesPerFile = 4;

  // Makes the records of a taped reading of the file at `version` that stands for the reading
  // of the current file of `state` about to start, and leaves pass 3 where it left it. False,
  // having changed nothing, when no taped reading stands for it.
  bool repeat(AnalysisState& state, const FileVersion& version);
  // Called before a reading of the file at `version` that repeat() could not stand for: tapes
  // it, when there is room, until end() is called after it. The datatype questions of the
  // reading go to the tape through state.datatypeQuestions meanwhile.
  void begin(AnalysisState& state, const FileVersion& version);
  void end(AnalysisState& state);
  // Where the readings are of runs one after another (run_cache.h): a file with as many tapes
  // as it may have gives up its oldest for a new one, rather than being read in every run from
  // then on.
  void replaceStale() { replacesStale_ = true; }
  // About what the tapes take, in bytes: their records and names (a name is kept once, and
  // stays when the tapes that had it are given up: after an edit, mostly to be taped again).
  size_t bytes() const { return bytes_; }

 private:
  // Where the lists stood when the taped reading began.
  struct Marks {
    size_t globals = 0, procsAndLabels = 0, unrefLocals = 0, referencedLocals = 0,
           anonymousLabels = 0;
  };

  static bool fits(TapedReading& tape, const AnalysisState& state);
  // A tape given up gives back what its records took.
  void release(size_t recordBytes) {
    bytes_ -= recordBytes;
    budget_.release(recordBytes);
  }
  void keepRecords(const SymbolList& list, size_t from, std::vector<Symbol>& kept,
                   size_t& recordBytes);

  std::map<FileIdentity, std::vector<TapedReading>> tapes_;
  std::optional<TapedReading> taping_;
  Marks marks_;
  NamePool names_;
  size_t bytes_ = 0;
  ReadingsBudget& budget_;
  bool replacesStale_ = false;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_SHARED_DECLARATIONS_H_
