// The state of a helper thread: its own records, names, notes and output (which goes nowhere),
// reading files as the run reads them.
#ifndef DEADSYM_DRIVER_HELPER_STATE_H_
#define DEADSYM_DRIVER_HELPER_STATE_H_

#include <memory>

#include "analysis/state.h"
#include "text/output.h"

namespace deadsym {

// A state for a helper of pass `pass` of the run of `state`: the same files, matching, word
// rule and --masm settings; in pass 3 it has the run's datatypes and keep setting, in pass 4 its
// anonymous labels. Nothing else is copied: the helper starts outside any procedure and structure,
// with no records. Lifetime: `state.files` and `nowhere` outlive it.
std::unique_ptr<AnalysisState> helperState(const AnalysisState& state, int pass, Output& nowhere);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_HELPER_STATE_H_
