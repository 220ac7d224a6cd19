// The analysis thread: the runs asked for after edits, made once the edits pause, stopped once a
// newer edit makes them stale, and handed back when they finish still current.
#ifndef DEADSYM_LSP_SCHEDULER_H_
#define DEADSYM_LSP_SCHEDULER_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "driver/run_cache.h"
#include "lsp/project_run.h"
#include "text/thread_safety.h"

namespace deadsym {

class Scheduler {
 public:
  // Makes one run (runProject; a test's own).
  using Run = std::function<Finished(const Job& job, RunCache* cache, std::function<bool()> stop)>;
  // Calls `publish` under the scheduler's lock if the run is still the last one asked for, so
  // that no newer edit comes between that test and what `publish` sends; says whether it did.
  using IfCurrent = std::function<bool(const std::function<void()>& publish)>;
  // Takes a finished run, on the analysis thread. The run is answered once `ifCurrent` has
  // published something of it; the next run does not begin before this returns.
  using Hand = std::function<void(const Job& job, Finished finished, const IfCurrent& ifCurrent)>;

  // `debounce`: how long after the last edit a run waits for the next one before it begins.
  Scheduler(std::chrono::milliseconds debounce, Run run, Hand hand)
      : run_(std::move(run)),
        hand_(std::move(hand)),
        debounce_(debounce),
        thread_([this] { work(); }) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Asks for a run; one asked for before and not begun is dropped, one under way is stopped and
  // its result dropped. Generations must grow from one ask to the next.
  void ask(Job job);

  // Waits until the last run asked for is answered or dropped.
  void settle();

 private:
  void work();

  const Run run_;
  const Hand hand_;
  const std::chrono::milliseconds debounce_;
  Mutex lock_;
  std::condition_variable wake_;
  bool stopping_ GUARDED_BY(lock_) = false;
  std::optional<Job> pending_ GUARDED_BY(lock_);
  uint64_t asked_ GUARDED_BY(lock_) = 0;
  uint64_t answered_ GUARDED_BY(lock_) = 0;
  // The last run asked for, or kStopping: read by a run under way, without the lock, to stop
  // once it is stale.
  static constexpr uint64_t kStopping = UINT64_MAX;
  std::atomic<uint64_t> latest_{0};
  // What the runs keep of each file they read, for the runs after them: after an edit, only
  // the edited file is read again. On the analysis thread alone.
  RunCache cache_;
  bool cacheInUse_ = false;  // the first run made, on the analysis thread alone
  std::thread thread_;       // last: started once everything above is made
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_SCHEDULER_H_
