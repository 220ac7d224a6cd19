// The analysis thread apart from the server: runs of the test's own that note what they were
// given, and wait where the test tells them to, so that edits come at a chosen point of a run.
#include "lsp/scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace deadsym {
namespace {

using std::chrono::milliseconds;

// Long enough for any machine: a wait that runs out fails the test rather than hanging it.
constexpr auto kPatience = std::chrono::seconds(30);

Job job(uint64_t generation) {
  Job asked;
  asked.generation = generation;
  return asked;
}

// What the scheduler did, noted from its thread: each run as {generation, read through the
// cache}, and the generations published.
struct Noted {
  std::mutex lock;
  std::vector<std::pair<uint64_t, bool>> runs;
  std::vector<uint64_t> published;
};

Finished ran() {
  Finished finished;
  finished.ran = true;
  return finished;
}

// Two newer edits come while the first run is under way, or once it has finished and before
// it publishes. The first is not published (under way, it is told to stop), the second never
// begins, and the third is published, read through the cache the first run began.
TEST(Scheduler, RunsMadeStaleAreDroppedAndTheLastIsPublished) {
  enum class Held { kRunning, kPublishing };
  const struct {
    const char* what;
    Held held;
  } cases[] = {
      {"held while it runs", Held::kRunning},
      {"held once it finished, before it publishes", Held::kPublishing},
  };
  for (const auto& c : cases) {
    Noted noted;
    std::promise<void> reached;  // the first run stands where it is held
    std::promise<void> release;  // the newer edits were asked for
    const std::shared_future<void> released = release.get_future().share();
    bool firstSawStop = false;
    std::optional<bool> firstPublished;  // what publishing the first run said, if it was tried
    Scheduler scheduler(
        milliseconds(0),
        [&](const Job& asked, RunCache* cache, const std::function<bool()>& stop) {
          {
            std::lock_guard<std::mutex> hold(noted.lock);
            noted.runs.emplace_back(asked.generation, cache != nullptr);
          }
          if (asked.generation == 1 && c.held == Held::kRunning) {
            reached.set_value();
            released.wait_for(kPatience);
            firstSawStop = stop();
          }
          return ran();
        },
        [&](const Job& asked, Finished /*finished*/, const Scheduler::IfCurrent& ifCurrent) {
          if (asked.generation == 1 && c.held == Held::kPublishing) {
            reached.set_value();
            released.wait_for(kPatience);
          }
          const bool published = ifCurrent([&] {
            std::lock_guard<std::mutex> hold(noted.lock);
            noted.published.push_back(asked.generation);
          });
          if (asked.generation == 1) firstPublished = published;
        });
    scheduler.ask(job(1));
    ASSERT_EQ(reached.get_future().wait_for(kPatience), std::future_status::ready) << c.what;
    scheduler.ask(job(2));
    scheduler.ask(job(3));
    release.set_value();
    scheduler.settle();
    std::lock_guard<std::mutex> hold(noted.lock);
    using Runs = std::vector<std::pair<uint64_t, bool>>;
    EXPECT_EQ(noted.runs, (Runs{{1, false}, {3, true}})) << c.what;
    EXPECT_EQ(noted.published, std::vector<uint64_t>{3}) << c.what;
    if (c.held == Held::kRunning) {
      EXPECT_TRUE(firstSawStop) << c.what;
      EXPECT_EQ(firstPublished, std::nullopt) << c.what;  // not even handed back
    } else {
      EXPECT_EQ(firstPublished, false) << c.what;
    }
  }
}

// The first run keeps nothing, for the first diagnostics to come soon; once published, it is
// made again at once through the cache, and so is every run after it.
TEST(Scheduler, TheFirstRunIsMadeAgainToFillTheCache) {
  Noted noted;
  std::promise<void> refilled;
  Scheduler scheduler(
      milliseconds(0),
      [&](const Job& asked, RunCache* cache, const std::function<bool()>& /*stop*/) {
        std::lock_guard<std::mutex> hold(noted.lock);
        noted.runs.emplace_back(asked.generation, cache != nullptr);
        return ran();
      },
      [&](const Job& asked, Finished /*finished*/, const Scheduler::IfCurrent& ifCurrent) {
        ifCurrent([&] {
          std::lock_guard<std::mutex> hold(noted.lock);
          noted.published.push_back(asked.generation);
          if (noted.published.size() == 2) refilled.set_value();
        });
      });
  scheduler.ask(job(1));
  ASSERT_EQ(refilled.get_future().wait_for(kPatience), std::future_status::ready);
  scheduler.ask(job(2));
  scheduler.settle();
  std::lock_guard<std::mutex> hold(noted.lock);
  using Runs = std::vector<std::pair<uint64_t, bool>>;
  EXPECT_EQ(noted.runs, (Runs{{1, false}, {1, true}, {2, true}}));
  EXPECT_EQ(noted.published, (std::vector<uint64_t>{1, 1, 2}));
}

}  // namespace
}  // namespace deadsym
