/*
 * Decides whether passes 3 and 4 get a second thread by summing the lines pass 1 noted for each
 * named, unskipped source file with a known identity.
 */
#include "driver/two_threads.h"

#include <set>
#include <thread>

namespace deadsym {

bool twoThreadsPay(const AnalysisState& state, size_t leastLines) {
  if (leastLines == 0) return true;
  if (std::thread::hardware_concurrency() < 2) return false;
  std::set<FileIdentity> seen;
  size_t lines = 0;
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    const SourceFile& entry = state.sourceFiles[i];
    if (entry.name.empty() || entry.skip || !entry.identity().has_value()) continue;
    // Two entries with one identity add their lines once.
    if (seen.insert(*entry.identity()).second) {
      lines += static_cast<size_t>(state.hooks.readingNotes.lines(i));
    }
  }
  return lines >= leastLines;
}

}  // namespace deadsym
