// The report printed after pass 4.
#ifndef DEADSYM_ANALYSIS_REPORT_H_
#define DEADSYM_ANALYSIS_REPORT_H_

#include <cstdint>

#include "analysis/state.h"

namespace deadsym {

// The separator line of the banner and the report: 66 dashes.
inline constexpr char kDashLine[] =
    "------------------------------------------------------------------";

// Lists the procedures and labels with no reference, the global variables named on their
// declaring line alone, and the locals judged unreferenced. Returns how many it listed.
int64_t printReport(const AnalysisState& state);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REPORT_H_
