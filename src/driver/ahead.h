// What a pass is to do with a list entry that a helper thread may have read ahead of it
// (notes_ahead.h for pass 1, read_ahead.h for pass 3).
#ifndef DEADSYM_DRIVER_AHEAD_H_
#define DEADSYM_DRIVER_AHEAD_H_

namespace deadsym {

enum class AheadOutcome {
  kRead,        // read the file: it was not read ahead, or that reading cannot stand for it
  kTakenOver,   // the reading ahead stands for it, and what it found is the state's now
  kUnopenable,  // the file could not be opened
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_AHEAD_H_
