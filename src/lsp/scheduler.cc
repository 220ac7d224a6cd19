#include "lsp/scheduler.h"

#include <utility>

namespace deadsym {

Scheduler::~Scheduler() {
  {
    MutexHold hold(lock_);
    stopping_ = true;
  }
  latest_ = kStopping;
  wake_.notify_all();
  thread_.join();
}

void Scheduler::ask(Job job) {
  {
    MutexHold hold(lock_);
    asked_ = job.generation;
    latest_ = job.generation;
    pending_ = std::move(job);
  }
  wake_.notify_all();
}

void Scheduler::settle() {
  MutexHold hold(lock_);
  wake_.wait(hold.unique(), [&]() REQUIRES(lock_) { return answered_ >= asked_; });
}

void Scheduler::work() {
  while (true) {
    Job job;
    {
      MutexHold hold(lock_);
      wake_.wait(hold.unique(), [&]() REQUIRES(lock_) { return stopping_ || pending_; });
      if (stopping_) return;
      // Edits in quick succession make one run: wait until they pause, counted from the
      // last edit (which may have come while the last run was under way).
      while (!stopping_) {
        const uint64_t seen = pending_->generation;
        wake_.wait_until(hold.unique(), pending_->at + debounce_, [&]() REQUIRES(lock_) {
          return stopping_ || pending_->generation != seen;
        });
        if (pending_->generation == seen) break;
      }
      if (stopping_) return;
      job = std::move(*pending_);
      pending_.reset();
    }
    // A run that a newer edit makes stale stops where it stands: its answer would be dropped,
    // and the run that answers the newer edit waits for it.
    // The first run reads the project as the command line does (on two threads, keeping
    // nothing), so that the first diagnostics come soon; the runs after it keep what they
    // read, on one thread.
    const bool cached = cacheInUse_;
    Finished finished =
        run_(job, cached ? &cache_ : nullptr, [&] { return latest_ != job.generation; });
    cacheInUse_ = true;
    if (latest_ != job.generation) continue;  // stale: nothing is made of it
    const bool ran = finished.ran;
    bool published = false;
    hand_(job, std::move(finished), [&](const std::function<void()>& publish) {
      MutexHold hold(lock_);
      // A newer edit makes this run's answer stale: the next run publishes.
      if (asked_ != job.generation || stopping_) return false;
      publish();
      published = true;
      return true;
    });
    if (!published) continue;
    {
      MutexHold hold(lock_);
      answered_ = job.generation;
      // The first run is then made again at once, to fill the cache, so that the runs after
      // edits read the edited files alone. It publishes nothing new; an edit meanwhile stops
      // it, and the edit's run keeps what it did not.
      if (ran && !cached && !pending_ && !stopping_) {
        job.at = {};
        pending_ = std::move(job);
      }
    }
    wake_.notify_all();
  }
}

}  // namespace deadsym
