// How the result of a run becomes the process exit status.
#ifndef DEADSYM_DRIVER_EXIT_STATUS_H_
#define DEADSYM_DRIVER_EXIT_STATUS_H_

#include <cstdint>

namespace deadsym {

// On Windows the exit status holds 32 bits: the count, -1 and -2 go out as they are. Where it
// holds 8 bits, -1 is 255, -2 is 254, and a count above 253 is 253, so that no number of
// unreferenced items can ever read as 0 to a script.
int exitStatusFor(int64_t result);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_EXIT_STATUS_H_
