// Finding which declared symbols a line references: the name indexes over the three symbol
// lists that lines are searched for, and the switch that tests every record instead.
#ifndef DEADSYM_ANALYSIS_REFERENCE_COUNTER_H_
#define DEADSYM_ANALYSIS_REFERENCE_COUNTER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/reference_tape.h"
#include "analysis/symbol.h"
#include "text/match.h"

namespace deadsym {

class ReferenceIndex;
class WordEndings;

// How lines are matched against the names of a list. Both ways find exactly the same records.
struct MatchingOptions {
  // Test every record of a list against every line: slow, and plainly right, which is what
  // the indexes are checked against.
  bool testEveryRecord = false;
  // Lists shorter than this are tested record by record anyway: below it, that is cheaper
  // than a scan through an index. Tests set it to 0 so that even the smallest lists go
  // through the indexes.
  size_t smallList = 8;
};

// One per run, owned by the analysis state. Each of its three lists gets an index of its own,
// and so do the labels of the procedure that --masm counts when it ends.
//
// REQUIRES: every call for one kind of list is given the same list; between two calls, records
// are only appended to it, except for the locals, which are emptied only through
// closeLocals(); settle() comes before anything reads the refCount of a global, procedure or
// label. Lifetime: the records must outlive the counter.
class ReferenceCounter {
 public:
  explicit ReferenceCounter(const MatchingOptions& options);
  // A counter for another thread: it counts references to the same globals, procedures and
  // labels as `other`, into counts of its own, and looks lines up in the tables `other` built
  // for them, which neither changes from then on. Its locals are its own.
  // REQUIRES: other.index(globals, procsAndLabels) came after the last change of the lists,
  // which do not change while this counter lives. Lifetime: `other` may go first.
  static std::unique_ptr<ReferenceCounter> alongside(const ReferenceCounter& other);
  ~ReferenceCounter();
  ReferenceCounter(const ReferenceCounter&) = delete;
  ReferenceCounter& operator=(const ReferenceCounter&) = delete;

  // The records of each list that `line` references, in list order. The span stays valid
  // until the next call.
  std::span<const Symbol* const> referencedGlobals(std::string_view line,
                                                   const SymbolList& globals);
  std::span<const Symbol* const> referencedLocals(std::string_view line, const SymbolList& locals);
  // A label is not referenced by a line whose first exact occurrence of its name is followed by
  // ':' (that line declares it).
  std::span<const Symbol* const> referencedProcsAndLabels(std::string_view line,
                                                          const SymbolList& procsAndLabels);

  // Under --masm, the labels of one procedure of its own, which only that procedure's lines
  // reference: as referencedProcsAndLabels() finds labels.
  std::span<const Symbol* const> referencedOwnLabels(std::string_view line,
                                                     const SymbolList& labels);

  // Adds one reference to each record that the matching call above would give, without
  // visiting them: records of one name are counted together, so many records of one name
  // cost what one does. Only what prints a line per record needs the calls above.
  void countGlobals(std::string_view line, const SymbolList& globals);
  void countLocals(std::string_view line, const SymbolList& locals);
  void countProcsAndLabels(std::string_view line, const SymbolList& procsAndLabels);
  void countOwnLabels(std::string_view line, const SymbolList& labels);
  // The counts of a procedure's own labels reach the records, and their index is emptied: the
  // next procedure's labels are another list.
  void settleOwnLabels(const SymbolList& labels);

  // While `tape` is not null, every reference that the count...() calls add is also noted on
  // it. REQUIRES: while a tape is recorded or repeated, and between the two, the lists whose
  // counts it holds do not change, and neither settle() nor, for locals, closeLocals() is
  // called.
  void record(ReferenceTape* tape) { tape_ = tape; }
  // Adds again every reference noted on `tape`.
  void repeat(const ReferenceTape& tape);

  // Brings the indexes of the globals and of the procedures and labels up to date with the
  // lists, as the first count...() call after a change would.
  void index(const SymbolList& globals, const SymbolList& procsAndLabels);

  // Adds the counts kept by name to the refCount of the globals, procedures and labels.
  void settle(const SymbolList& globals, const SymbolList& procsAndLabels);
  // Releases the indexes of the globals and of the procedures and labels, once their counts
  // are settled: on ten million labels they take as much memory as the records. A count that
  // comes after builds them again.
  void forgetIndexes();

  // How a name must stand in a line to be referenced there; kPlain unless set.
  void setWordRule(WordRule rule);
  WordRule wordRule() const { return rule_; }

  const MatchingOptions& options() const { return options_; }
  // Whether the count...() calls on `list` keep their counts by name until settle(), rather
  // than raising the refCount of the records at once (a short list, or testEveryRecord).
  bool countsByName(const SymbolList& list) const { return !testsEveryRecord(list); }

  // The end of a procedure: moves its locals that no line referenced to `unreferenced`, the
  // others to `referenced` if given (else releases them), and empties `locals` together with
  // its index.
  void closeLocals(SymbolList& locals, SymbolList& unreferenced, SymbolList* referenced = nullptr);

 private:
  bool testsEveryRecord(const SymbolList& list) const;
  std::span<const Symbol* const> referenced(ReferenceIndex& index, std::string_view line,
                                            const SymbolList& list, bool labelCheck);
  void count(ReferenceIndex& index, std::string_view line, const SymbolList& list, bool labelCheck);

  MatchingOptions options_;
  WordRule rule_ = WordRule::kPlain;
  // One line is looked up in two or more indexes; they share its word endings.
  std::unique_ptr<WordEndings> endings_;
  std::unique_ptr<ReferenceIndex> globals_;
  std::unique_ptr<ReferenceIndex> locals_;
  std::unique_ptr<ReferenceIndex> procsAndLabels_;
  std::unique_ptr<ReferenceIndex> ownLabels_;
  std::vector<const Symbol*> hits_;  // what the last call found; reused from line to line
  ReferenceTape* tape_ = nullptr;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REFERENCE_COUNTER_H_
