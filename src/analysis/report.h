// The report printed after pass 4: what no line referenced, as items, and as the text the tool
// prints by default.
#ifndef DEADSYM_ANALYSIS_REPORT_H_
#define DEADSYM_ANALYSIS_REPORT_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/state.h"
#include "text/output.h"

namespace deadsym {

// The separator line of the banner and the report: 66 dashes.
inline constexpr char kDashLine[] =
    "------------------------------------------------------------------";

enum class ItemKind { kProcedure, kLabel, kGlobal, kLocal };

// The kind as one word, as the JSON report and the editor's outline give it: "procedure",
// "label", "global" or "local".
const char* kindName(ItemKind kind);

// An item whose lines name another (--reach): a dead one, for an item that only dead items
// name.
struct ItemUser {
  std::string_view name;
  std::string_view file;
  int64_t line = 0;
};
using ItemUsers = std::vector<ItemUser>;

// One unreferenced item. The texts view the records of the state, which must outlive it.
struct ReportItem {
  ItemKind kind = ItemKind::kProcedure;
  std::string_view file;
  int64_t line = 0;
  std::string_view name;
  std::string_view procedure;  // for a local: its procedure
  bool kept = false;           // kept out of the report by a suppression
  bool judged = true;          // false: a lost reading leaves it unjudged (see LostReadings)
  // --reach: referenced, but only by these items, which no entry point reaches. Null for an
  // item nothing references.
  const ItemUsers* usedBy = nullptr;
};

// A file the run could not read, named once however often it was met. The texts view names
// the run keeps (a NamePool), which outlive it: a list of a million names that no file answers
// to gives a million of these.
struct UnreadableFile {
  enum Kind { kSource, kList, kDatatypes, kKeep, kExports, kApi } kind = kSource;
  std::string_view name;
  std::string_view includer;  // for an include: the file whose line named it
  int64_t includerLine = 0;   // and that line
  std::string_view reason;    // why, in a few words ("it is a folder"); may be empty
};

// A deque: a million of them grow without a second, larger copy of the list for a while.
using UnreadableFiles = std::deque<UnreadableFile>;

// An entry of a keep file that kept nothing out: left there, it would hide new dead code of
// the same name.
struct StaleSuppression {
  std::string_view file;  // the keep file's name, as the run was given it
  int64_t line = 0;
  std::string entry;
};

// Everything a run found, for the report in any format.
struct Findings {
  std::vector<ReportItem> items;
  int64_t kept = 0;  // items kept out of the report
  UnreadableFiles unreadable;
  std::vector<StaleSuppression> stale;
  bool suppressionOn = false;  // --keep or --masm: say how many were kept
  bool strict = false;         // --strict: list the files that could not be read
  int64_t totalLines = 0;
  bool analysed = true;  // false when no source file was named and no pass ran
  // What the items' usedBy point at; a deque, so that they stay where they are.
  std::deque<ItemUsers> users;
};

// "DeadProc, a.asm:5; Other, b.asm:9": the items that alone use an unreachable one, the first
// three of them, and how many more.
std::string usersText(const ItemUsers& users);

// The number of items reported: those not kept.
int64_t reportedCount(const Findings& findings);

// The procedures and labels with no reference, the global variables named on their declaring
// line alone, and the locals judged unreferenced, in that order. Items whose declaring line
// asked to be kept (with suppression on) come marked as kept, and those that the lost readings
// of the run leave unjudged (state.lost) as not judged.
std::vector<ReportItem> unreferencedItems(const AnalysisState& state);

// Prints the report of the items that are not kept, to `out`, then, where asked for, how many
// were kept, the stale suppressions and the files that could not be read. Returns how many
// items it listed.
int64_t printReport(const Findings& findings, Output& out);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REPORT_H_
