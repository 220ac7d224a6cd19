// What the runs of one project keep of their readings for the runs after them: the language
// server runs the whole project again after every edit, and an edit changes one file. Kept by
// the version of each file read: pass 1's notes, pass 3's records and pass 4's counted lines. A
// later run that reads a file as it stood repeats what was kept instead of reading it, where
// what the reading depends on besides the file (see SharedNotes, SharedDeclarations,
// SharedCounts) is as it was; its output is that of reading every file.
#ifndef DEADSYM_DRIVER_RUN_CACHE_H_
#define DEADSYM_DRIVER_RUN_CACHE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "driver/passes.h"
#include "driver/shared_counts.h"
#include "driver/shared_declarations.h"

namespace deadsym {

// Used by one run at a time; the runs of --each and -v keep nothing in it.
class RunCache {
 public:
  // Once the cache holds this many times what one run of the project kept (the rest being
  // readings of files edited since), it starts again: its memory is bounded by the project's,
  // not by the number of edits.
  static constexpr size_t kGrowth = 2;

  // Called by a run with its arguments before it reads: what runs with other arguments kept
  // goes (the switches change how files are read), as does everything once the cache holds
  // kGrowth times what it held after its first whole run.
  void prepare(const std::vector<std::string>& arguments);
  // Called after a run that read the whole project (was not stopped).
  void finish();

  // About what the cache holds, in bytes.
  size_t bytes() const;

  // What the passes keep and repeat (PassOptions); prepare() may make them anew.
  SharedNotes& notes() { return kept_->notes; }
  SharedDeclarations& declarations() { return kept_->declarations; }
  SharedCounts& counts() { return kept_->counts; }

 private:
  struct Kept {
    Kept() {
      declarations.replaceStale();
      counts.replaceStale();
    }
    SharedNotes notes;
    SharedDeclarations declarations;
    SharedCounts counts;
  };

  std::unique_ptr<Kept> kept_ = std::make_unique<Kept>();
  std::vector<std::string> arguments_;
  size_t settled_ = 0;  // bytes() after the first whole run since the cache was last empty
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_RUN_CACHE_H_
