// Pass 4 on two threads. When a run prints nothing for pass 4 but the names of the files it
// reads (no -v), all that pass does is count references; counts add up in any order, so the
// files can be shared out between two threads, each counting into counts of its own in tables
// built once for both, and the counts added together at the end. Under --masm, what a file's
// anonymous labels count depends on that file alone, and each thread raises those of its own
// files. The output is that of one thread.
#ifndef DEADSYM_DRIVER_COUNTING_THREADS_H_
#define DEADSYM_DRIVER_COUNTING_THREADS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/state.h"

namespace deadsym {

// One list entry that pass 4 reads, and the name it is opened by (a view into the run's
// names).
struct CountedEntry {
  size_t entry = 0;
  std::string_view name;
};

// Whether counting the references of pass 4 on two threads is worth a second thread: pass 4
// prints nothing but the file names (no -v), both lists count by name (so that no record changes
// before the end), and twoThreadsPay(state, leastLines) (see two_threads.h).
bool worthTwoThreads(const AnalysisState& state, size_t leastLines);

// Counts the references of the lines of `entries` to the global variables, procedures and
// labels, as pass 4 does, on this thread and one more. The files are shared out whole, every
// reading of one file to the same thread, so that later readings repeat the first one as
// they do on one thread. This thread counts into state.references; the other thread's counts
// are added to the records before the call returns. Returns for each entry whether it could
// be opened, and adds to `repeats` the readings whose counts were repeated. Nothing is printed.
//
// REQUIRES: worthTwoThreads(state, ...) held (the number of lines aside); the file
// system may open files on two threads at once.
std::vector<char> countOnTwoThreads(AnalysisState& state, const std::vector<CountedEntry>& entries,
                                    int64_t& repeats);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_COUNTING_THREADS_H_
