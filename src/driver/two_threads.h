// When a second thread pays: on large projects passes 1, 3 and 4 read on two.
#ifndef DEADSYM_DRIVER_TWO_THREADS_H_
#define DEADSYM_DRIVER_TWO_THREADS_H_

#include <cstddef>

#include "analysis/state.h"

namespace deadsym {

// Passes 3 and 4 read on two threads when the files hold at least this many lines, and pass 1
// once it has read a quarter of them: on fewer, a second thread gains less than it costs
// (pass 4's builds its own indexes).
inline constexpr size_t kTwoThreadLines = 100000;

// Whether a second thread pays in passes 3 and 4: the machine has two cores and the files of
// the list hold at least `leastLines` lines, each file counted once, by what pass 1 noted; or
// `leastLines` is 0.
bool twoThreadsPay(const AnalysisState& state, size_t leastLines);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_TWO_THREADS_H_
