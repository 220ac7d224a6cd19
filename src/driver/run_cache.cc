/*
 * Replaces the kept readings when the arguments change, or when they pass kGrowth times their size
 * after the first whole run.
 */
#include "driver/run_cache.h"

namespace deadsym {

void RunCache::prepare(const std::vector<std::string>& arguments) {
  if (arguments != arguments_ || (settled_ > 0 && bytes() > kGrowth * settled_)) {
    kept_ = fresh();
    settled_ = 0;
    arguments_ = arguments;
  }
}

void RunCache::finish() {
  if (settled_ == 0) settled_ = bytes();
}

}  // namespace deadsym
