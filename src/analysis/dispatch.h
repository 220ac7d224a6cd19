// The fixed order of work that every non-empty source line goes through, in every pass.
#ifndef DEADSYM_ANALYSIS_DISPATCH_H_
#define DEADSYM_ANALYSIS_DISPATCH_H_

#include <string_view>

#include "analysis/state.h"
#include "text/line_reader.h"

namespace deadsym {

// `line` is the cleaned, non-empty line as the driver read it from `reader`; it may point into
// the reader's buffer, so it is copied before a LOCAL list reads on from the same file.
// Returns the line as dispatched: `line`, or that copy, which stays valid until the next call.
std::string_view dispatchLine(AnalysisState& state, std::string_view line, LineReader& reader);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_DISPATCH_H_
