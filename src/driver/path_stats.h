// What the ways of not reading a file, and the helper threads, did in one run: tests give a run
// a PathStats and check that the way they mean to try was taken, not only that the output is
// right (a way never taken gives the right output too).
#ifndef DEADSYM_DRIVER_PATH_STATS_H_
#define DEADSYM_DRIVER_PATH_STATS_H_

#include <cstdint>

namespace deadsym {

struct PathStats {
  int64_t passOneRepeats = 0;      // pass 1: readings done from the notes of an earlier one
  int64_t passOneShared = 0;       // pass 1: readings done from the notes of an earlier run
  bool passTwoReplayed = false;    // pass 2 worked from the notes, reading no file
  int64_t passTwoShared = 0;       // pass 2: alias lines whose datatypes an earlier run taped
  int64_t passThreeRepeats = 0;    // pass 3: readings whose records were repeated
  int64_t passThreeShared = 0;     // pass 3: readings repeated from a tape of an earlier run
  int64_t readAheadTakenOver = 0;  // pass 3: files whose records the helper thread read
  int64_t passFourRepeats = 0;     // pass 4: readings whose counts were repeated, either thread
  int64_t passFourShared = 0;      // pass 4: readings counted from lines kept by an earlier run
  bool passFourOnTwoThreads = false;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_PATH_STATS_H_
