// Files that pass 1 read and a later pass could not open (deleted, renamed or locked while the
// run went on), and what the readings lost with them leave unjudged. Without a reading, the
// counts of the run are short of what the file's lines hold, and an item could be reported
// that they use: such items are left out of the report instead.
#ifndef DEADSYM_ANALYSIS_LOST_READINGS_H_
#define DEADSYM_ANALYSIS_LOST_READINGS_H_

#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <string>

namespace deadsym {

struct LostReadings {
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();

  // The files by name: nothing declared in them is judged.
  std::set<std::string, std::less<>> files;
  // Pass 4 lost a reading: its lines may be the only ones that name any global, procedure or
  // label, so none of them is judged.
  bool references = false;
  // Under the plain reading every file stands on where the one before it left off (inside a
  // procedure or a structure), and the lines of an open procedure count its locals: once pass
  // 3 lost a reading, the records it made from there on are not judged. Places in the lists.
  size_t procsAndLabelsFrom = kNone;
  size_t globalVarsFrom = kNone;
  size_t unrefLocalsFrom = kNone;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_LOST_READINGS_H_
