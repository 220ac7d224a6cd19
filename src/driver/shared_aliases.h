// Pass 2 of a header that the programs of a run share (--each), gone over once for all of them
// where the programs would learn alike from it.
//
// Pass 2 of a file learns the aliases and types its noted lines make, and which of those lines
// make one depends on which of their targets are datatypes by then: the program's own, or
// ones the lines before made. So the names a going-over learnt in one program are what it
// learns in another whose datatypes answer every target it asked about alike
// (DatatypeQuestions), and that program adds them instead of going over the lines. Verbose
// runs print each alias with its line, and go over them.
#ifndef DEADSYM_DRIVER_SHARED_ALIASES_H_
#define DEADSYM_DRIVER_SHARED_ALIASES_H_

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/state.h"
#include "driver/readings_budget.h"
#include "text/datatypes.h"
#include "text/name_set.h"
#include "text/platform.h"

namespace deadsym {

class SharedAliases {
 public:
  // What it tapes is charged to `budget`, which must outlive it.
  explicit SharedAliases(ReadingsBudget& budget) : budget_(budget) {}
  SharedAliases(const SharedAliases&) = delete;
  SharedAliases& operator=(const SharedAliases&) = delete;

  // Goings-over of one file taped at most (see SharedDeclarations::kTapesPerFile).
  static constexpr size_t kTapesPerFile = 4;

  // Adds to the datatypes of `state` what a going-over of the alias lines of the file at
  // `version` would learn, when a taped one stands for it. False, having changed nothing,
  // when none does.
  bool repeat(AnalysisState& state, const FileVersion& version);
  // Called before a going-over that repeat() could not stand for: tapes it, when there is
  // room, until end() is called after it.
  void begin(AnalysisState& state, const FileVersion& version);
  void end(AnalysisState& state);
  // About what the taped names and questions take, in bytes.
  size_t bytes() const { return bytes_; }

 private:
  struct Taped {
    FileVersion version;
    DatatypeQuestions questions;
    // The names it learnt, for the programs that learn them alike to share.
    std::shared_ptr<const NameSet> learnt;
  };

  void charge(size_t bytes) {
    bytes_ += bytes;
    budget_.charge(bytes);
  }

  std::map<FileIdentity, std::vector<Taped>> tapes_;
  std::optional<Taped> taping_;
  size_t bytes_ = 0;
  ReadingsBudget& budget_;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_SHARED_ALIASES_H_
