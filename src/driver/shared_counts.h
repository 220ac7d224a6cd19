// Pass 4 of a header that the programs of a run share (--each), taken once for all of them.
// In the plain reading, what a line of pass 4 adds to the counts depends on its text and on the
// names of the records alone: a global is counted by every line that references its name, a
// procedure or label by every such line whose word 2 is not ENDP, PROTO or PROC, a label
// unless the line declares it. So a header's lines, kept once, tell each program how many
// references each of its names gets from a reading of the header, without reading it again.
//
// Under --masm a line is counted without what it declares, and whether it declares a global
// asks the program's datatypes; the rest (structures, macro bodies, continued lines) is the
// file's own, since each file is read from a fresh start. So the kept lines stand for a
// reading in another program when its datatypes answer the words the keeping reading asked
// about alike. The anonymous labels ('@@:') of the file are referenced by its own '@F' and '@B'
// alone: a reading that met them on the same lines gives each the same count.
#ifndef DEADSYM_DRIVER_SHARED_COUNTS_H_
#define DEADSYM_DRIVER_SHARED_COUNTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/masm_file.h"
#include "analysis/state.h"
#include "text/datatypes.h"
#include "text/hash.h"
#include "text/platform.h"

namespace deadsym {

class SharedCounts {
 public:
  // Counts by name, looked up by the views of a program's records without a copy of each.
  using Counts = std::unordered_map<std::string, int64_t, StringViewHash, std::equal_to<>>;

  // What the kept lines may take at most, in bytes: many times a large system header, and a
  // bound that does not grow with the files. A header past it is read by every program.
  static constexpr size_t kBound = size_t{64} << 20;

  // Adds to the records of `state` the references that a pass 4 reading of the file at
  // `version`, the current entry, would add, and sets the line number to its last line. False,
  // having changed nothing, when its lines are not kept or do not stand for that reading.
  bool repeat(AnalysisState& state, const FileVersion& version);
  // The references of the anonymous labels of the current entry so far: taken before pass 4
  // reads a file that keep() may keep, which keeps what the reading added to them.
  static std::vector<int64_t> anonymousCounts(const AnalysisState& state);
  // Keeps the lines of the file `name`, the current entry that pass 4 of `state` just read,
  // as pass 4 counts them, when `version` is how it stands and it is not kept yet.
  // `anonymousBefore` is what anonymousCounts() gave before the reading.
  void keep(const AnalysisState& state, const std::string& name, const FileVersion& version,
            std::span<const int64_t> anonymousBefore);

 private:
  struct Header {
    FileVersion version;
    std::string text;  // the lines, one after another
    // Each line: where it ends in `text`, and whether procedures and labels are counted in it.
    std::vector<std::pair<size_t, bool>> lines;
    int64_t lastLine = 0;
    bool kept = false;  // false for a file that could not be kept
    // --masm: the words the reading asked the datatypes about, with their answers; the lines
    // of its anonymous labels, and the references each got from the reading.
    DatatypeQuestions questions;
    std::vector<int64_t> anonymousLines;
    std::vector<int64_t> anonymousRefs;
    // The keys of the runs of the lines where a name can stand, by the run's word rule,
    // sorted, each once. A name whose key is not among them is referenced nowhere in the
    // lines, and is counted without going over them.
    std::vector<uint64_t> keys;
    // The references a reading adds, by name: to a global; to a procedure; to a label.
    Counts globals, procedures, labels;

    Counts& countsOf(const Symbol& record) { return record.isLabel ? labels : procedures; }
  };
  // Counts the lines of `header` for the names of `state` that it has no count of yet.
  static void countNewNames(Header& header, const AnalysisState& state);
  // The anonymous labels of the current entry of `state`.
  static std::span<const AnonymousLabel> anonymousLabelsOf(const AnalysisState& state);

  std::map<FileIdentity, Header> headers_;
  size_t bytes_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_SHARED_COUNTS_H_
