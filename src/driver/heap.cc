#include "driver/heap.h"

#include "text/platform.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#endif

namespace deadsym {

#if defined(__linux__) && defined(__GLIBC__)
// A run on a large project fills its heap as it reads: records, names, notes and tables grow
// to tens of megabytes, and every 4 KiB page is a fault when first touched. On a virtual
// machine a fault costs microseconds, so page faults took some 40% of such a run. Large
// pages take one fault per 2 MiB instead; the kernel gives them only where it is asked to, and
// only to ranges that are already mapped. So the heap is made to grow in steps of 64 MiB of
// address space (which costs nothing until touched), the first step is grown at once and
// advised, and blocks of up to 32 MiB, the most the C library allows, come from that heap
// rather than from mappings of their own, which it would return to the system when freed and
// fault in again when the next table grows.
//
// Under a limit on address space or data (ulimit -v, ulimit -d) the steps would spend it on
// what is never touched, and a run that fits a plain heap would run out: the heap is then left
// as the C library sets it up.
void prepareHeap() {
  constexpr size_t kStep = size_t{64} << 20;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return;
  }
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * kStep));
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
  // Called through a volatile pointer so that the compiler keeps an allocation whose block is
  // never used: it is there to make the heap grow.
  void* (*volatile const allocate)(size_t) = std::malloc;
  char* const before = static_cast<char*>(sbrk(0));
  void* const block = allocate(1 << 20);
  char* const after = static_cast<char*>(sbrk(0));
  std::free(block);
  // (sbrk reports a failure as the address -1.)
  if (reinterpret_cast<uintptr_t>(before) != UINTPTR_MAX && after > before) {
    adviseLargePages(before, static_cast<size_t>(after - before));
  }
}

void prepareThreadHeap() {
  // The C library reserves each thread heap as a 64 MiB range of its own, aligned to its size,
  // and opens it for use as the heap grows. The whole range around a block of the thread's
  // heap is advised, so that the parts opened later are advised too. (A thread that shares the
  // first thread's heap advises the 64 MiB around it, which does no harm.)
  constexpr uintptr_t kThreadHeapSpan = uintptr_t{64} << 20;
  void* (*volatile const allocate)(size_t) = std::malloc;
  void* const block = allocate(1);
  if (block == nullptr) return;
  char* const heap =
      static_cast<char*>(block) - (reinterpret_cast<uintptr_t>(block) & (kThreadHeapSpan - 1));
  adviseLargePages(heap, kThreadHeapSpan);
  std::free(block);
}

#else
void prepareHeap() {}

void prepareThreadHeap() {}
#endif

}  // namespace deadsym
