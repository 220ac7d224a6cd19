// Pass 3: recording the declarations of global variables, procedures, labels and locals.
#ifndef DEADSYM_ANALYSIS_DECLARATIONS_H_
#define DEADSYM_ANALYSIS_DECLARATIONS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/state.h"
#include "text/line_reader.h"

namespace deadsym {

void recordGlobalVar(AnalysisState& state, std::string_view word1);

// Opens a procedure: sets standing.insideProc and standing.currentProc and records the
// procedure. `afterProc` is what follows the word PROC on its line (its attributes and
// parameters).
void recordProcedure(AnalysisState& state, std::string_view word1, std::string_view afterProc);

// Records a label of code, 'name:' or 'name LABEL NEAR', and sets standing.insideProc. Under
// --masm a label that `mayBeOwn` ('name:', not 'name::') inside a PROC is the procedure's own:
// it waits until the procedure ends (see MasmFileState).
void recordLabel(AnalysisState& state, std::string_view name, bool mayBeOwn = false);

// Records word 1 up to its first ':' as a label if it holds a ':', and sets
// standing.insideProc.
void checkLabel(AnalysisState& state, std::string_view word1);

// Records every name of a LOCAL line. A line that ends with ',' goes on on the next line of
// the file, which is read here from `reader`, numbered, and never dispatched.
void readLocalList(AnalysisState& state, std::string_view wholeLine, LineReader& reader);

// What one reading of a file declared in pass 3, so that a later reading of the same,
// unchanged file that starts where this one started need not be read: it would declare the
// same, at the same lines, and leave pass 3 where this one left it. A reading can stand for
// another when it starts and ends with no open locals, or when it starts with open locals and
// leaves them as they are (it only counts references to them: the caller tapes those counts,
// see countsLocals()). Only without -v and --masm, whose readings print or note more than the
// records.
class DeclarationsTape {
 public:
  // Called before the reading and after it; end() returns false for a reading that cannot
  // stand for another.
  void begin(const AnalysisState& state);
  bool end(const AnalysisState& state);
  // Whether a reading that starts now would do what the taped one did.
  bool fits(const AnalysisState& state) const;
  // Whether the taped reading started with open locals: then its counts of references to them
  // must be taped too, and repeated with it.
  bool countsLocals() const { return start_.localsOpen; }
  // Makes the records the taped reading made, for the current file, and leaves pass 3 where
  // that reading left it. REQUIRES: fits(state), and end() returned true.
  void repeat(AnalysisState& state) const;

 private:
  // Where pass 3 stands between two files, with its open locals.
  struct Point {
    Standing standing;
    bool localsOpen = false;
    uint64_t localsVersion = 0;  // which open locals: the same records while this stays
    // Two readings that start with no open locals start alike, whatever locals came before.
    bool operator==(const Point& other) const {
      return standing == other.standing && localsOpen == other.localsOpen &&
             (!localsOpen || localsVersion == other.localsVersion);
    }
  };
  static Point pointOf(const AnalysisState& state);

  Point start_, end_;
  // The records the reading added: the lists' sizes before it and after it.
  size_t globals_[2] = {0, 0};
  size_t procsAndLabels_[2] = {0, 0};
  size_t unrefLocals_[2] = {0, 0};
  size_t referencedLocals_[2] = {0, 0};  // kept only by a run that hands its records back
  int64_t lines_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_DECLARATIONS_H_
