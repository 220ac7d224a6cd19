// Running the whole tool in-process, on files in memory or in a test directory.
#ifndef DEADSYM_TESTS_SUPPORT_RUN_IN_PROCESS_H_
#define DEADSYM_TESTS_SUPPORT_RUN_IN_PROCESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/path_stats.h"
#include "driver/run.h"
#include "support/temp_dir.h"
#include "text/file_system.h"

namespace deadsym {

struct RunResult {
  std::string output;
  std::string errors;  // what the executable wrote to standard error
  int64_t status = 0;  // the run's result (in-process) or the process exit status
  long peakKiB = 0;    // the executable's peak resident memory
  PathStats stats;     // in-process: what the ways of not reading a file did
};

// Runs the tool on the files of `files`. A run that tests every record also reads every file
// in every pass: it is the plainest run, which the others are checked against.
RunResult runInMemory(MemoryFileSystem& files, const std::vector<std::string>& args,
                      const MatchingOptions& matching = {},
                      const std::optional<std::string>& includeVariable = std::nullopt);

// Runs the tool with `options` as they stand.
RunResult runWithOptions(const std::vector<std::string>& args, const RunOptions& options);

// Runs the tool on the disk, with `dir` as the working directory.
RunResult runInProcess(const TempDir& dir, const std::vector<std::string>& args);

// The banner every run prints first.
std::string banner();

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_RUN_IN_PROCESS_H_
