// What the runs of one project keep of their readings for the runs after them: the language
// server runs the whole project again after every edit, and an edit changes one file. The
// readings of every file are kept (kept_readings.h); a later run that reads a file as it stood
// repeats what was kept instead of reading it, where what the reading depends on besides the
// file is as it was; its output is that of reading every file.
#ifndef DEADSYM_DRIVER_RUN_CACHE_H_
#define DEADSYM_DRIVER_RUN_CACHE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "driver/kept_readings.h"

namespace deadsym {

// Used by one run at a time; the runs of --each and -v keep nothing in it.
class RunCache {
 public:
  // Once the cache holds this many times what one run of the project kept (the rest being
  // readings of files edited since), it starts again: its memory is bounded by the project's,
  // not by the number of edits.
  static constexpr size_t kGrowth = 2;

  // What its readings may take (see ReadingsBudget).
  explicit RunCache(size_t capacity = ReadingsBudget::kCapacity)
      : capacity_(capacity), kept_(fresh()) {}

  // Called by a run with its arguments before it reads: what runs with other arguments kept
  // goes (the switches change how files are read), as does everything once the cache holds
  // kGrowth times what it held after its first whole run.
  void prepare(const std::vector<std::string>& arguments);
  // Called after a run that read the whole project (was not stopped).
  void finish();

  // About what the cache holds, in bytes.
  size_t bytes() const { return kept_->bytes(); }

  // What the passes keep and repeat; prepare() may make it anew.
  KeptReadings& readings() { return *kept_; }

 private:
  std::unique_ptr<KeptReadings> fresh() const {
    return std::make_unique<KeptReadings>(KeptReadings::Scope::kEveryFile, capacity_);
  }

  size_t capacity_;
  std::unique_ptr<KeptReadings> kept_;
  std::vector<std::string> arguments_;
  size_t settled_ = 0;  // bytes() after the first whole run since the cache was last empty
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_RUN_CACHE_H_
