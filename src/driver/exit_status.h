// How the result of a run becomes the process exit status.
#ifndef DEADSYM_DRIVER_EXIT_STATUS_H_
#define DEADSYM_DRIVER_EXIT_STATUS_H_

#include <cstdint>

namespace deadsym {

// The result of a run whose output could not all be written: whatever the report said, it was
// lost, so the status must read neither as clean nor as a count.
inline constexpr int64_t kOutputFailed = -3;
// The result of a run that ran out of memory: the same, for the same reason.
inline constexpr int64_t kOutOfMemory = kOutputFailed;

// On Windows the exit status holds 32 bits: the count, -1, -2 and -3 go out as they are. Where
// it holds 8 bits, -1 is 255, -2 is 254, and a count above 253 is 253, so that no number of
// unreferenced items can ever read as 0 to a script; -3 is 255, like a run that was given no
// argument (its message on standard error tells the two apart).
int exitStatusFor(int64_t result);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_EXIT_STATUS_H_
