// A mutex and its hold that clang's thread-safety analysis understands (-Wthread-safety), and
// the annotations that say which fields a mutex guards and which functions need it held.
//
// The annotations are macros, and this is the one header that has any: GCC and MSVC do not
// know these attributes (GCC warns about each, and MSVC cannot parse the GNU form), clang has
// no standard spelling for `guarded_by`, and only the preprocessor can leave an attribute out
// for the compilers that do not check it.
#ifndef DEADSYM_TEXT_THREAD_SAFETY_H_
#define DEADSYM_TEXT_THREAD_SAFETY_H_

#include <mutex>

#if defined(__clang__)
#define DEADSYM_ANNOTATE(x) __attribute__((x))
#else
#define DEADSYM_ANNOTATE(x)
#endif

// A class whose objects are locks, and a class whose objects hold one for their lifetime.
#define CAPABILITY(x) DEADSYM_ANNOTATE(capability(x))
#define SCOPED_CAPABILITY DEADSYM_ANNOTATE(scoped_lockable)
// A field that is read or written only with the lock `x` held.
#define GUARDED_BY(x) DEADSYM_ANNOTATE(guarded_by(x))
// A function that its caller calls with the lock held, or that takes or gives it back.
#define REQUIRES(...) DEADSYM_ANNOTATE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) DEADSYM_ANNOTATE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DEADSYM_ANNOTATE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) DEADSYM_ANNOTATE(locks_excluded(__VA_ARGS__))
// A function that returns the lock `x`, so that a hold on what it returns holds `x`.
#define RETURN_CAPABILITY(x) DEADSYM_ANNOTATE(lock_returned(x))

namespace deadsym {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexHold;
  std::mutex mutex_;
};

// Holds `mutex` from its making to its end. unique() is the standard lock, for a
// std::condition_variable to wait on: a wait gives the mutex back while it waits and takes it
// again before it returns, so that the hold stands for the analysis throughout.
class SCOPED_CAPABILITY MutexHold {
 public:
  explicit MutexHold(Mutex& mutex) ACQUIRE(mutex) : hold_(mutex.mutex_) {}
  ~MutexHold() RELEASE() {}
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

  std::unique_lock<std::mutex>& unique() { return hold_; }

 private:
  std::unique_lock<std::mutex> hold_;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_THREAD_SAFETY_H_
