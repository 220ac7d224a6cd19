// The one store of what readings of files are kept for later readings to stand for: pass 1's
// notes, the names pass 2 learns from alias lines, pass 3's records and pass 4's counted lines,
// each by the version of the file read and with what the reading depended on besides the file
// (the standing it began in, the answers the datatypes gave, the open locals: see each
// keeper). A later reading of the same version whose dependencies are met repeats what was
// kept instead of reading the file; its output is that of reading it. What the keepers hold
// is charged against one budget.
//
// The programs of one run (--each) keep the readings of the files they include, which several
// programs read; the runs of one project, one after another (the language server, through
// run_cache.h), keep those of every file, since the next run reads every file again.
#ifndef DEADSYM_DRIVER_KEPT_READINGS_H_
#define DEADSYM_DRIVER_KEPT_READINGS_H_

#include <cstddef>

#include "driver/passes.h"
#include "driver/readings_budget.h"
#include "driver/shared_aliases.h"
#include "driver/shared_counts.h"
#include "driver/shared_declarations.h"

namespace deadsym {

class KeptReadings {
 public:
  enum class Scope {
    kIncludes,   // the programs of one run: included files
    kEveryFile,  // the runs of one project: every file
  };

  explicit KeptReadings(Scope scope, size_t capacity = ReadingsBudget::kCapacity);
  KeptReadings(const KeptReadings&) = delete;
  KeptReadings& operator=(const KeptReadings&) = delete;

  // Hands the store to the passes of a run: they repeat what it holds and keep what they read.
  // The store must outlive the run, and the records the run makes from it.
  void offerTo(PassOptions& options);

  // Pass 1's notes, which the pass that finds a collection's programs fills for them.
  SharedNotes& notes() { return notes_; }

  // About what the store holds, in bytes: what is charged to the budget, the notes, and the
  // tables that find what is kept.
  size_t bytes() const;

 private:
  Scope scope_;
  ReadingsBudget budget_;
  SharedNotes notes_;  // bounded by their own ReadingNotes bound
  SharedAliases aliases_{budget_};
  SharedDeclarations declarations_{budget_};
  SharedCounts counts_{budget_};
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_KEPT_READINGS_H_
