#include "driver/helper_state.h"

namespace deadsym {

std::unique_ptr<AnalysisState> helperState(const AnalysisState& state, int pass, Output& nowhere) {
  auto box = std::make_unique<AnalysisState>(nowhere, state.files, state.references.options());
  box->at.pass = pass;
  box->settings = state.settings;
  // Only pass 3 makes records, which a line's comment may ask to keep.
  box->settings.keepComments = pass == 3 && state.settings.keepComments;
  box->settings.keepsReferencedLocals = pass == 3 && state.settings.keepsReferencedLocals;
  box->references.setWordRule(state.references.wordRule());
  if (pass == 3) box->datatypes = state.datatypes;
  if (pass == 4) box->found.anonymousLabels = state.found.anonymousLabels;
  return box;
}

}  // namespace deadsym
