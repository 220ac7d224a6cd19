// Readings of a file that passes 3 and 4 repeat instead of reading the file again.
//
// A file that the list names more than once (an include that every module names) is read
// the first time in passes 3 and 4; a later reading of the same, unchanged file repeats what
// that one did instead of being read:
// - pass 3 makes the same records, when the reading starts where the taped one started, and
//   adds again the references to open locals that it counted;
// - pass 4 counts what each line references, which, once the declarations are fixed, depends
//   on the line's text alone, so it adds the references the taped reading added.
// Verbose runs print every declaration and reference with its line, and --masm notes '@@'
// labels by list entry: they read every file.
#ifndef DEADSYM_DRIVER_REPEATED_READINGS_H_
#define DEADSYM_DRIVER_REPEATED_READINGS_H_

#include <cstddef>
#include <map>
#include <optional>
#include <span>

#include "analysis/declarations.h"
#include "analysis/reference_counter.h"
#include "analysis/state.h"
#include "text/line_reader.h"
#include "text/platform.h"

namespace deadsym {

struct RepeatedReading {
  std::optional<FileVersion> version;  // of the reading on the tapes; nothing before one is
  DeclarationsTape declarations;       // pass 3
  ReferenceTape references;            // pass 4, and pass 3's counts of open locals
  int left = 0;                        // readings of the file still to come in this pass
};
using RepeatedReadings = std::map<FileIdentity, RepeatedReading>;

// The files that more than one of `entries` of `list` names, as pass 1 found them.
RepeatedReadings filesNamedMoreThanOnce(const SourceFileList& list,
                                        std::span<const size_t> entries);

// Whether the file, at `version` now, was read before as it stands now, and that reading can
// stand for this one: then it is repeated, and the file need not be read. Otherwise, if the
// file is read again later, this reading is taped: `taping` is where. The tapes of a file go
// with its last reading.
//
// Pass 3 repeats the records of `state` and the counts of its open locals, and tapes them
// while it reads; pass 4, on either thread, repeats and tapes the counts of `counter` alone.
bool repeatDeclaringReading(AnalysisState& state, const std::optional<FileVersion>& version,
                            RepeatedReadings& repeated, RepeatedReading*& taping);
bool repeatCountingReading(ReferenceCounter& counter, const std::optional<FileVersion>& version,
                           RepeatedReadings& repeated, RepeatedReading*& taping);

// After a taped reading: one that cannot stand for another is forgotten.
void endDeclaringTape(AnalysisState& state, RepeatedReading* taping);
void endCountingTape(ReferenceCounter& counter, RepeatedReading* taping);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_REPEATED_READINGS_H_
