// Pass 3: recording the declarations of global variables, procedures, labels and locals.
#ifndef DEADSYM_ANALYSIS_DECLARATIONS_H_
#define DEADSYM_ANALYSIS_DECLARATIONS_H_

#include <string_view>

#include "analysis/state.h"
#include "text/line_reader.h"

namespace deadsym {

void recordGlobalVar(AnalysisState& state, std::string_view word1);

// Opens a procedure: sets insideProc and currentProc and records the procedure.
void recordProcedure(AnalysisState& state, std::string_view word1);

// Records word 1 up to its first ':' as a label if it holds a ':', and sets insideProc.
void checkLabel(AnalysisState& state, std::string_view word1);

// Records every name of a LOCAL line. A line that ends with ',' goes on on the next line of
// the file, which is read here from `reader`, numbered, and never dispatched.
void readLocalList(AnalysisState& state, std::string_view wholeLine, LineReader& reader);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_DECLARATIONS_H_
