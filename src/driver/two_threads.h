// When a second thread pays: on large projects passes 3 and 4 read on two.
#ifndef DEADSYM_DRIVER_TWO_THREADS_H_
#define DEADSYM_DRIVER_TWO_THREADS_H_

#include <cstddef>

#include "analysis/state.h"

namespace deadsym {

// Passes 3 and 4 read on two threads when the files hold at least this many lines: on fewer, a
// second thread gains less than it costs.
inline constexpr size_t kTwoThreadLines = 100000;

// Whether a second thread pays in passes 3 and 4: the machine has two cores and the files of
// the list hold at least `leastLines` lines, each file counted once, by what pass 1 noted; or
// `leastLines` is 0.
bool twoThreadsPay(const AnalysisState& state, size_t leastLines);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_TWO_THREADS_H_
