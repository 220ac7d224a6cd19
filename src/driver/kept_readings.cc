#include "driver/kept_readings.h"

namespace deadsym {

KeptReadings::KeptReadings(Scope scope, size_t capacity) : scope_(scope), budget_(capacity) {
  if (scope_ == Scope::kEveryFile) {
    // Runs one after another see a file's datatypes change only by an edit: a reading that no
    // longer stands gives way to a new one, rather than the file being read in every run.
    declarations_.replaceStale();
    counts_.replaceStale();
  }
}

void KeptReadings::offerTo(PassOptions& options) {
  options.shared = &notes_;
  options.sharedAliases = &aliases_;
  options.sharedDeclarations = &declarations_;
  options.sharedCounts = &counts_;
  options.sharesListed = scope_ == Scope::kEveryFile;
}

size_t KeptReadings::bytes() const {
  return notes_.notes.bytes() + aliases_.bytes() + declarations_.bytes() + counts_.bytes();
}

}  // namespace deadsym
