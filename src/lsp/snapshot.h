// What one analysis run leaves for the language server: the declarations, the reported items
// and the files it could not read, owning their texts, and which edit it answers. The server
// keeps one at a time; the request handlers read it.
#ifndef DEADSYM_LSP_SNAPSHOT_H_
#define DEADSYM_LSP_SNAPSHOT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_record.h"

namespace deadsym {

// The run's record (driver/run_record.h) with every file named by its absolute name, each
// once however the run named it, and the declarations sorted by file and line, each once; and
// what the run was asked.
struct Snapshot : RunRecord {
  std::vector<std::string> arguments;  // the run's command line (no program name)
  std::string folder;                  // the workspace folder the run worked in ('/' separated)
  uint64_t generation = 0;             // the edit it answers: 0 before the first run
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_SNAPSHOT_H_
