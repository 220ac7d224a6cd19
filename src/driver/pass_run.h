// What one run of the passes keeps besides the analysis: the options it was given, the helpers
// and tapes of the pass under way, and what it counts and notes of the files it cannot open.
#ifndef DEADSYM_DRIVER_PASS_RUN_H_
#define DEADSYM_DRIVER_PASS_RUN_H_

#include <cstddef>
#include <map>
#include <optional>

#include "analysis/report.h"
#include "driver/passes.h"
#include "driver/path_stats.h"
#include "driver/read_ahead.h"
#include "driver/repeated_readings.h"
#include "text/index_table.h"
#include "text/name_pool.h"
#include "text/platform.h"

namespace deadsym {

struct PassRun {
  PassOptions options;
  UnreadableFiles& unreadable;
  NamePool& texts;  // what `unreadable` views
  // The sources this run noted in `unreadable`, each once, found by name. Each entry keeps
  // where its file was noted (SourceFile::notedAt), so later passes need not look it up.
  IndexTable unreadableSources;
  std::optional<RepeatedReadings> repeated;  // set for passes 3 and 4 when they may repeat
  std::optional<ReadAhead> readAhead;        // pass 3's helper
  // Pass 1: the version of each shared entry (an include) it read or repeated, when pass 2 may
  // share what the entry's alias lines make with other runs.
  std::map<size_t, FileVersion> includedVersions;
  PathStats stats;
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_PASS_RUN_H_
