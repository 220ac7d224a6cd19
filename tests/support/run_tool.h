// Running the tool on files in a test directory: in-process, or as the real executable.
#ifndef DEADSYM_TESTS_SUPPORT_RUN_TOOL_H_
#define DEADSYM_TESTS_SUPPORT_RUN_TOOL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace deadsym {

struct RunResult {
  std::string output;
  int64_t status = 0;  // the run's result (in-process) or the process exit status
};

// Runs the analysis in-process, with `dir` as the working directory.
RunResult runInProcess(const TempDir& dir, const std::vector<std::string>& args);

// Runs the executable named by DEADSYM_BIN with `dir` as its working directory, through the
// command named by DEADSYM_RUNNER if that is set (an emulator for a foreign executable).
// Line ends of the output come back as LF when a runner is used.
RunResult runBinary(const TempDir& dir, const std::vector<std::string>& args);

// The banner every run prints first.
std::string banner();

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_RUN_TOOL_H_
