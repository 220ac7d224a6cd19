#include "driver/helper_state.h"

namespace deadsym {

std::unique_ptr<AnalysisState> helperState(const AnalysisState& state, int pass, Output& nowhere) {
  auto box = std::make_unique<AnalysisState>(nowhere, state.files, state.references.options());
  box->pass = pass;
  box->masm = state.masm;
  // Only pass 3 makes records, which a line's comment may ask to keep.
  box->keepComments = pass == 3 && state.keepComments;
  box->keepsReferencedLocals = pass == 3 && state.keepsReferencedLocals;
  box->references.setWordRule(state.references.wordRule());
  if (pass == 3) box->datatypes = state.datatypes;
  if (pass == 4) box->anonymousLabels = state.anonymousLabels;
  return box;
}

}  // namespace deadsym
