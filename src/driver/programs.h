// A run split into programs (--each): the listed sources read program by program, each in a
// state of its own with the files it includes, and one report of what they found. How the
// sources fall into programs and how their findings merge is in each.h.
#ifndef DEADSYM_DRIVER_PROGRAMS_H_
#define DEADSYM_DRIVER_PROGRAMS_H_

#include "analysis/report.h"
#include "analysis/state.h"
#include "driver/each.h"
#include "driver/passes.h"
#include "driver/run_record.h"
#include "driver/run_steps.h"
#include "text/file_system.h"

namespace deadsym {

// Reads the sources of `run` program by program, printing each program's passes under a line
// of its own, and returns one report of what they found, whose texts `merged` keeps.
Findings runPrograms(AnalysisState& run, FileSystem& files, RunNotes& notes,
                     const PassOptions& passes, const MatchingOptions& matching,
                     MergedFindings& merged, RunRecord* record = nullptr);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_PROGRAMS_H_
