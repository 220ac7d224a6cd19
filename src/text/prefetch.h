// A hint that memory will soon be read. Tables of 100,000 names are larger than the processor's
// caches, so each probe of a random slot waits on memory; asking for the slots of the names some
// places ahead lets those waits overlap instead of following one another.
#ifndef DEADSYM_TEXT_PREFETCH_H_
#define DEADSYM_TEXT_PREFETCH_H_

#if defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
#include <xmmintrin.h>
#endif

namespace deadsym {

inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  (void)address;  // a hint only: without it the code is just as right
#endif
}

}  // namespace deadsym

#endif  // DEADSYM_TEXT_PREFETCH_H_
