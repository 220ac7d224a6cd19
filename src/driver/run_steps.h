// The steps of a run that a run split into programs (programs.h) takes too: the notes the
// driver keeps besides the analysis, the listed files found, the names that users of the
// sources reference from outside, and the findings finished with the suppressions.
#ifndef DEADSYM_DRIVER_RUN_STEPS_H_
#define DEADSYM_DRIVER_RUN_STEPS_H_

#include <span>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "analysis/state.h"
#include "analysis/suppression.h"
#include "driver/long_switches.h"
#include "text/file_system.h"
#include "text/name_pool.h"
#include "text/output.h"

namespace deadsym {

// --reach: one item a --why name names, and what keeps it alive or not.
struct WhyAnswer {
  std::string name;
  std::string file;
  int64_t line = 0;
  bool live = false;
  std::string text;  // the whole line printed for it
};

// --reach: what the walks from the entry points found besides the items, for every program.
struct ReachNotes {
  std::vector<WhyAnswer> answers;
  std::vector<std::string> entriesFound;  // --entry names that named an item somewhere
  std::vector<std::string> withoutRoot;   // programs in which no entry point was found
};

// What the driver notes besides the analysis: the report switches and the files that could not
// be read, each once.
struct RunNotes {
  ReportOptions report;
  UnreadableFiles unreadable;
  NamePool texts;            // what `unreadable` views
  Output* errors = nullptr;  // standard error, for the program
  // Under --each, for each listed source, the list file that named it (in `texts`); empty for
  // a name on the command line. Nothing without --each, which alone groups sources by list.
  std::vector<std::string_view> listOf;
  ReachNotes reach;

  // `files` tells why.
  void unreadableFile(UnreadableFile::Kind kind, const std::string& name, FileSystem& files) {
    unreadable.push_back({kind, texts.intern(name), {}, 0, texts.intern(files.whyNotOpened(name))});
  }
};

// A module-definition file or an API header that was read: the names users of the sources
// reference from outside.
struct OutsideNames {
  std::string file;  // as opened
  std::vector<std::string> names;
};

// Under --masm the names of the list are looked for as include names are (a list written on
// Windows has '\' in its names), if `locate`, and each file is read once a pass, however often
// the list names it.
void locateListedFiles(AnalysisState& state, bool locate = true);

// The names that users of the sources reference from outside: those module-definition files
// export and those a library's headers declare, by the file that gives them. A file that
// cannot be read is told as a progress line, on standard error, and in the report.
std::vector<OutsideNames> loadOutsideNames(AnalysisState& state, FileSystem& files,
                                           RunNotes& notes);

// Counts the names of `outside` as referenced from outside, and under --masm the procedures
// marked EXPORT.
void referenceFromOutside(std::span<const OutsideNames* const> outside, AnalysisState& state);

// The keep files' entries; the files that cannot be read told as loadOutsideNames does.
std::vector<KeepEntry> loadKeepEntries(AnalysisState& state, FileSystem& files, RunNotes& notes);

// What is left of the findings once the items are known: excludes, keep files, the files that
// could not be read.
void finishFindings(Findings& findings, const AnalysisState& state, RunNotes& notes,
                    std::vector<KeepEntry>& keep);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_RUN_STEPS_H_
