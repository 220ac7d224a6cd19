// How the run's heap is set up, on the first thread and on the helpers.
#ifndef DEADSYM_DRIVER_HEAP_H_
#define DEADSYM_DRIVER_HEAP_H_

namespace deadsym {

// Sets the C library's heap up for a run that keeps tens of megabytes of records, names and
// tables: it grows in large steps, keeps what is freed for the next request, and asks for
// large pages, so that first touching its memory costs a fault every 2 MiB rather than every
// 4 KiB. Does nothing where the system offers no such advice.
// REQUIRES: called once, before any other thread starts.
void prepareHeap();

// The same for the heap of the calling thread, which the C library keeps apart from the
// first thread's. Call first thing on every thread that reads files or builds records.
void prepareThreadHeap();

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_HEAP_H_
