/*
 * Clears the run's global, local, procedure and label symbol records.
 */
#include "analysis/state.h"

namespace deadsym {

void releaseSymbols(AnalysisState& state) {
  state.globalVars.clear();
  state.unrefLocals.clear();
  state.procsAndLabels.clear();
  state.procLocals.clear();
}

}  // namespace deadsym
