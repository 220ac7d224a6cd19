// What pass 3 shares with the helper thread that reads files ahead of it (read_ahead.h): what
// the pass is to do with a list entry, and the thread that hands its readings over.
#ifndef DEADSYM_DRIVER_AHEAD_H_
#define DEADSYM_DRIVER_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "driver/heap.h"
#include "text/thread_safety.h"

namespace deadsym {

enum class AheadOutcome {
  kRead,        // read the file: it was not read ahead, or that reading cannot stand for it
  kTakenOver,   // the reading ahead stands for it, and what it found is the state's now
  kUnopenable,  // the file could not be opened
};

// A helper thread, and the readings it hands over to a pass, one for each place of the list of
// files it may read. Everything the two threads share is kept here, under one lock: the
// readings, whether the helper is stopped, and `Shared`, what else the pass and its helper
// keep track of together. The helper's own state is its own.
//
// Lifetime: the destructor stops the helper and joins it, so a Handover is declared after
// everything that its work uses.
template <typename Reading, typename Shared>
class Handover {
 public:
  Handover() = default;
  ~Handover() {
    stop();
    if (thread_.joinable()) thread_.join();
  }
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;

  // Runs `work` on a thread of its own, to hand over the readings of the list entries
  // `entries`, which it knows by their places in it. Nothing is started when no thread can be
  // had: then no entry has a place.
  template <typename Work>
  void start(const std::vector<size_t>& entries, Work&& work) EXCLUDES(lock_) {
    {
      const MutexHold hold(lock_);
      readings_.resize(entries.size());
    }
    for (size_t place = 0; place < entries.size(); ++place)
      placeOf_[entries[place]] = place;
    try {
      thread_ = std::thread([work = std::forward<Work>(work)]() mutable {
        prepareThreadHeap();
        work();
      });
    } catch (const std::system_error&) {
      placeOf_.clear();
    }
  }

  // The place of list entry `entry` among those the helper may hand over.
  std::optional<size_t> placeOf(size_t entry) const {
    const auto it = placeOf_.find(entry);
    if (it == placeOf_.end()) return std::nullopt;
    return it->second;
  }

  // Stops the helper: it hands nothing more over, and the pass waits for nothing more.
  void stop() EXCLUDES(lock_) {
    {
      const MutexHold hold(lock_);
      stop_ = true;
    }
    changed_.notify_all();
  }

  // The lock over what the two threads share: a MutexHold on it lets the calls below be made.
  Mutex& mutex() RETURN_CAPABILITY(lock_) { return lock_; }
  Shared& shared() REQUIRES(lock_) { return shared_; }
  bool stopped() const REQUIRES(lock_) { return stop_; }
  // Waits until `ready(shared())` or the helper is stopped. True for ready and not stopped.
  template <typename Ready>
  bool wait(MutexHold& hold, Ready&& ready) REQUIRES(lock_) {
    while (!stop_ && !ready(shared_))
      changed_.wait(hold.unique());
    return !stop_;
  }
  // Wakes whoever waits on a change made under the lock.
  void notify() { changed_.notify_all(); }

  // The helper hands over the reading of `place`.
  void put(size_t place, Reading reading) EXCLUDES(lock_) {
    {
      const MutexHold hold(lock_);
      readings_[place] = std::move(reading);
    }
    changed_.notify_all();
  }
  // The pass waits for the reading of `place` and takes it; nothing once the helper is stopped,
  // even if it had handed that reading over (so that what a pass takes over does not hang on
  // how far the helper had got when it was stopped).
  std::optional<Reading> take(MutexHold& hold, size_t place) REQUIRES(lock_) {
    while (!stop_ && !readings_[place].has_value())
      changed_.wait(hold.unique());
    if (stop_) return std::nullopt;
    std::optional<Reading> reading = std::move(readings_[place]);
    readings_[place].reset();
    return reading;
  }

 private:
  Mutex lock_;
  std::condition_variable changed_;
  bool stop_ GUARDED_BY(lock_) = false;
  Shared shared_ GUARDED_BY(lock_);
  std::vector<std::optional<Reading>> readings_ GUARDED_BY(lock_);
  std::map<size_t, size_t> placeOf_;  // list entry -> place; fixed before the helper runs
  std::thread thread_;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_AHEAD_H_
