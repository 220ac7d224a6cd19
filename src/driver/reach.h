// --reach: after pass 4, which items a chain of references from an entry point reaches, the
// report of those it does not, and the chains --why prints.
#ifndef DEADSYM_DRIVER_REACH_H_
#define DEADSYM_DRIVER_REACH_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/report.h"
#include "analysis/state.h"
#include "analysis/suppression.h"
#include "driver/run_steps.h"
#include "text/file_system.h"

namespace deadsym {

// Under --each, what each file that declares no item names, read once for every program. All
// that such a file's lines can do to a program is name items from a place that belongs to no
// item, which makes them entry points; an SDK's headers are such files, and most programs read
// them. Kept are the words that stand as a whole word (not followed by ':' or '(' as a
// label's declaration or a macro call are), with the first line each stands on, for every line
// and for the lines where procedures and labels are counted (no PROC, ENDP or PROTO line).
// Taken from the cleaned lines with no name blanked, they are a few more than pass 4 counts:
// a program's item may live through them, never die.
class FileWords {
 public:
  struct Names {
    std::unordered_map<uint64_t, int64_t> anyLine;
    std::unordered_map<uint64_t, int64_t> procLines;
  };
  // Null for a file that cannot be read here.
  const Names* namesIn(FileSystem& files, std::string_view file);

 private:
  std::unordered_map<std::string, std::optional<Names>> files_;
};

// What the entry points are, besides the sources' own END lines and keep comments.
struct ReachInputs {
  std::span<const OutsideNames* const> outside;  // --api and --exports: used from outside
  std::vector<KeepEntry>* keep = nullptr;        // --keep: kept items are used
  std::span<const std::string> entries;          // --entry
  std::span<const std::string> why;              // --why
  FileWords* words = nullptr;                    // under --each: the words of the files
};

struct ReachResult {
  bool hasRoot = false;  // false: no entry point was found, and `items` is --masm's report
  std::vector<ReportItem> items;
  std::vector<WhyAnswer> answers;
  std::vector<std::string> unknownEntries;  // --entry names that name no item
};

// Reads the sources of `state` once more, as pass 4 did, noting which item each line belongs
// to and which it names, and returns the items no entry point reaches: those nothing
// references, as --masm reports them, and those only unreachable items reference, each with
// them (in `users`). Labels and locals of an unreachable procedure go with it.
ReachResult reachItems(AnalysisState& state, const ReachInputs& inputs,
                       std::deque<ItemUsers>& users);

// The items of `state` under --reach, with what the walk found noted in `notes.reach`: the
// --why answers (a live one replaces another program's dead one), the --entry names found, and
// `program` (its name under --each, empty for a whole run) where it has no entry point.
std::vector<ReportItem> reachStep(AnalysisState& state,
                                  std::span<const OutsideNames* const> outside,
                                  std::vector<KeepEntry>& keep, RunNotes& notes,
                                  std::deque<ItemUsers>& users, std::string_view program,
                                  FileWords* words = nullptr);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_REACH_H_
