/*
 * Maps a run's 64-bit result to an exit status: clamped to 32 bits on Windows, and elsewhere
 * fitted into the 8 bits scripts see.
 */
#include "driver/exit_status.h"

#include <cstdint>
#include <limits>

namespace deadsym {

#ifdef _WIN32
int exitStatusFor(int64_t result) {
  if (result > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int>(result);
}
#else
int exitStatusFor(int64_t result) {
  if (result == -1 || result == kOutputFailed) return 255;
  if (result == -2) return 254;
  if (result > 253) return 253;
  return static_cast<int>(result);
}
#endif

}  // namespace deadsym
