// One bound on what the kept readings of files take together (kept_readings.h): each keeper
// charges what it keeps and gives back what it drops, so that one keeper's large header leaves
// less room to the others rather than each having a bound of its own.
#ifndef DEADSYM_DRIVER_READINGS_BUDGET_H_
#define DEADSYM_DRIVER_READINGS_BUDGET_H_

#include <cstddef>

namespace deadsym {

class ReadingsBudget {
 public:
  // Many times the declarations and lines of a large system header (windows.inc is 1 MB), and
  // a bound that does not grow with the files: the three bounds of 64 MiB it replaces.
  static constexpr size_t kCapacity = size_t{192} << 20;

  explicit ReadingsBudget(size_t capacity = kCapacity) : capacity_(capacity) {}

  // Whether a keeper may keep more: a reading is kept while what is kept is within the bound,
  // and the one that crosses it is the last.
  bool full() const { return used_ > capacity_; }
  // Whether `more` bytes, in place of `replaced` already charged, stay within the bound.
  bool allows(size_t more, size_t replaced = 0) const {
    return used_ - replaced + more <= capacity_;
  }
  void charge(size_t bytes) { used_ += bytes; }
  void release(size_t bytes) { used_ -= bytes; }
  size_t used() const { return used_; }

 private:
  size_t capacity_;
  size_t used_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_READINGS_BUDGET_H_
