// Pass 4 of a header that the programs of a run share (--each), taken once for all of them;
// and of every file that the runs of one project, one after another, read (run_cache.h).
// In the plain reading, what a line of pass 4 adds to the counts depends on its text and on the
// names of the records alone: a global is counted by every line that references its name, a
// procedure or label by every such line whose word 2 is not ENDP, PROTO or PROC, a label
// unless the line declares it. So a header's lines, kept once, tell each program (or run) how
// many references each of its names gets from a reading of the header, without reading it again.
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
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/masm_file.h"
#include "analysis/reference_counter.h"
#include "analysis/state.h"
#include "driver/readings_budget.h"
#include "text/datatypes.h"
#include "text/hash.h"
#include "text/index_table.h"
#include "text/line_reader.h"
#include "text/name_pool.h"
#include "text/platform.h"

namespace deadsym {

class SharedCounts {
 public:
  // The lines it keeps are charged to `budget`, which must outlive it: a header past the bound
  // is read by every program.
  explicit SharedCounts(ReadingsBudget& budget) : budget_(budget) {}
  SharedCounts(const SharedCounts&) = delete;
  SharedCounts& operator=(const SharedCounts&) = delete;

  // Called before pass 4 of `state` begins: a pass 4 that repeated kept lines ends with
  // settle().
  void begin();
  // Adds to the records of `state` the references that a pass 4 reading of the file at
  // `version`, the current entry, would add, and sets the line number to its last line: the
  // anonymous labels' at once, the others' by settle(). False, having changed nothing, when its
  // lines are not kept or do not stand for that reading.
  bool repeat(AnalysisState& state, const FileVersion& version);
  // Called once pass 4 of `state` is over (or stopped): gives its records the references that
  // repeat() added up for them.
  void settle(AnalysisState& state);
  // Whether readAndKeep() keeps the lines of the file at `version`, which repeat() could not
  // count from: false when it was tried as it stands (see replaceStale), or would take the
  // kept lines past their bound.
  bool mayKeep(const FileVersion& version) const;
  // Reads the file open in `reader`, the current entry of `state`, which stands at `version`,
  // as pass 4 does, keeps its lines as pass 4 counts them, and adds the references they make
  // as repeat() does. REQUIRES: mayKeep(version).
  void readAndKeep(AnalysisState& state, LineReader& reader, const FileVersion& version);
  // Where the readings are of runs one after another (run_cache.h), whose datatypes change
  // only by an edit: a file whose kept lines asked the datatypes what they now answer
  // otherwise is kept again, rather than read in every run from then on.
  void replaceStale() { replacesStale_ = true; }
  // About what the kept lines and counts take, in bytes.
  size_t bytes() const;

 private:
  // How a name is counted: as a global, a procedure or a label.
  enum Kind : uint8_t { kGlobal, kProcedure, kLabel };
  struct Named {
    std::string_view name;  // in names_
    Kind kind = kGlobal;
    uint64_t hash = 0;  // of the name and the kind
  };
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
    // sorted, each once, and under --masm the lines each is in (`keyLines` from `keyStarts[k]`
    // to `keyStarts[k + 1]`, in order). A name whose key is not among them is referenced
    // nowhere in the lines, and is counted without going over them; one whose key is, over the
    // lines of its key alone where they are kept (a program brings a few such names, and a
    // header has thousands of lines: 11% fewer instructions for --masm --each on the SDK tree).
    std::vector<uint64_t> keys;
    std::vector<uint32_t> keyStarts;
    std::vector<uint32_t> keyLines;
    bool keyed = false;  // whether `keys` are made
    // The names numbered below `counted` are counted: `counts` holds, by number, those the
    // lines reference, with how many lines do; the others they reference nowhere.
    uint32_t counted = 0;
    std::vector<std::pair<uint32_t, int64_t>> counts;
  };
  // Names, each with its number, as records that a counter of their own counts the lines of
  // a header for.
  struct Counting {
    explicit Counting(const AnalysisState& state);
    void add(const Named& named, uint32_t number);
    size_t size() const { return globals.size() + procsAndLabels.size(); }
    // Adds to the counts of `header` those of the names numbered from `from` on that its
    // lines reference: that the lines numbered in `only` reference, where given (in order).
    void countLines(Header& header, uint32_t from, const std::vector<uint32_t>* only = nullptr);

    SymbolList globals, procsAndLabels;
    std::vector<uint32_t> globalNumbers, procNumbers;
    ReferenceCounter counter;
  };
  // Past this many new names, a header's lines are counted for every name (see every_).
  static constexpr uint32_t kManyNames = 256;

  // The number of `name` as `kind`, which it is given the first time it is met.
  uint32_t numberOf(std::string_view name, Kind kind);
  // Numbers the records of `state`, and makes room to add up their references.
  void numberRecords(const AnalysisState& state);
  // Counts the lines of `header` for the names numbered since they were last counted.
  void countNewNames(Header& header, const AnalysisState& state);
  // Counts them with the counter of every name, for the names numbered from `from` on.
  void countEveryName(Header& header, const AnalysisState& state, uint32_t from);
  // Makes the keys of the runs of the lines of `header`, once (see Header::keys).
  static void keyLines(Header& header, WordRule rule);
  // Adds up, by number, the references the lines of `header` make.
  void addCounts(Header& header, const AnalysisState& state);
  static std::vector<int64_t> anonymousCounts(const AnalysisState& state);
  // The anonymous labels of the current entry of `state`.
  static std::span<const AnonymousLabel> anonymousLabelsOf(const AnalysisState& state);

  std::map<FileIdentity, Header> headers_;
  ReadingsBudget& budget_;
  // Every name any reading that repeated the kept lines was counted for, each once by kind:
  // the numbers a header's counts go by; and the table that finds each name's number (some
  // 60,000 lookups a run on a project of 300,000 lines).
  std::vector<Named> named_;
  IndexTable numbers_;
  NamePool names_;
  // While a pass 4 repeats kept lines: the number of each of its records (globals, then
  // procedures and labels, in their lists' order), and the references added up by number.
  bool numbered_ = false;
  std::vector<uint32_t> recordNumbers_;
  std::vector<int64_t> added_;
  bool replacesStale_ = false;
  // Every name numbered, to count a header's lines for all of them at once.
  std::unique_ptr<Counting> every_;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_SHARED_COUNTS_H_
