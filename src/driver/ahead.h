// What passes 1 and 3 share with the helper threads that read files ahead of them
// (notes_ahead.h, read_ahead.h): what a pass is to do with a list entry, and the thread that
// hands its readings over.
#ifndef DEADSYM_DRIVER_AHEAD_H_
#define DEADSYM_DRIVER_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "driver/heap.h"

namespace deadsym {

enum class AheadOutcome {
  kRead,        // read the file: it was not read ahead, or that reading cannot stand for it
  kTakenOver,   // the reading ahead stands for it, and what it found is the state's now
  kUnopenable,  // the file could not be opened
};

// A helper thread, and the readings it hands over to a pass, one for each place of the list of
// files it may read. Everything the two threads share is kept under lock(); the helper's own
// state is its own.
//
// Lifetime: the destructor stops the helper and joins it, so a Handover is declared after
// everything that its work uses.
template <typename Reading>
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
  void start(const std::vector<size_t>& entries, Work&& work) {
    readings_.resize(entries.size());
    for (size_t place = 0; place < entries.size(); ++place)
      placeOf_[entries[place]] = place;
    try {
      thread_ = std::thread([work = std::forward<Work>(work)]() mutable {
        prepareThreadHeap();
        work();
      });
    } catch (const std::system_error&) {
      placeOf_.clear();
      readings_.clear();
    }
  }

  // The place of list entry `entry` among those the helper may hand over.
  std::optional<size_t> placeOf(size_t entry) const {
    const auto it = placeOf_.find(entry);
    if (it == placeOf_.end()) return std::nullopt;
    return it->second;
  }

  // Stops the helper: it hands nothing more over, and the pass waits for nothing more.
  void stop() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    changed_.notify_all();
  }

  // The lock over what the two threads share; stopped() and wait() are called with it held.
  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(lock_); }
  bool stopped() const { return stop_; }
  // Waits until `ready()` or the helper is stopped. True for ready and not stopped.
  template <typename Ready>
  bool wait(std::unique_lock<std::mutex>& hold, Ready&& ready) {
    changed_.wait(hold, [&] { return stop_ || ready(); });
    return !stop_;
  }
  // Wakes whoever waits on a change made under the lock.
  void notify() { changed_.notify_all(); }

  // The helper hands over the reading of `place`.
  void put(size_t place, Reading reading) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      readings_[place] = std::move(reading);
    }
    changed_.notify_all();
  }
  // The pass waits for the reading of `place` and takes it; nothing when the helper was stopped
  // before it handed that reading over.
  std::optional<Reading> take(std::unique_lock<std::mutex>& hold, size_t place) {
    changed_.wait(hold, [&] { return stop_ || readings_[place].has_value(); });
    std::optional<Reading> reading = std::move(readings_[place]);
    readings_[place].reset();
    return reading;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::map<size_t, size_t> placeOf_;  // list entry -> place; fixed before the helper runs
  std::vector<std::optional<Reading>> readings_;
  std::thread thread_;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_AHEAD_H_
