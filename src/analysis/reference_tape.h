// What one reading of a file added to the reference counts, kept so that another reading of the
// same, unchanged file can add it again without reading it.
#ifndef DEADSYM_ANALYSIS_REFERENCE_TAPE_H_
#define DEADSYM_ANALYSIS_REFERENCE_TAPE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deadsym {

// The references that the counting calls added while it was being recorded (one reading of a
// file in pass 4), so that they can be added again for another reading of the same, unchanged
// file without reading it: once the declarations are fixed, what a line references depends on
// its text alone.
//
// A tape holds at most kBound references: a reading that adds more is not taped
// (full() tells), so that its memory does not grow with the file.
class ReferenceTape {
 public:
  static constexpr size_t kBound = size_t{1} << 20;

  bool full() const { return full_; }

 private:
  friend class ReferenceCounter;
  friend class ReferenceIndex;
  void note(int64_t* count) {
    if (full_) return;
    if (counts_.size() == kBound) {
      full_ = true;
      std::vector<int64_t*>().swap(counts_);
      return;
    }
    counts_.push_back(count);
  }

  std::vector<int64_t*> counts_;  // for each reference added, the count it raised
  bool full_ = false;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REFERENCE_TAPE_H_
