#include "driver/run_cache.h"

namespace deadsym {

void RunCache::prepare(const std::vector<std::string>& arguments) {
  if (arguments != arguments_ || (settled_ > 0 && bytes() > kGrowth * settled_)) {
    kept_ = std::make_unique<Kept>();
    settled_ = 0;
    arguments_ = arguments;
  }
}

void RunCache::finish() {
  if (settled_ == 0) settled_ = bytes();
}

size_t RunCache::bytes() const {
  return kept_->notes.notes.bytes() + kept_->declarations.bytes() + kept_->counts.bytes();
}

}  // namespace deadsym
