// Running the tool on files in a test directory: in-process, or as the real executable.
#ifndef DEADSYM_TESTS_SUPPORT_RUN_TOOL_H_
#define DEADSYM_TESTS_SUPPORT_RUN_TOOL_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace deadsym {

struct RunResult {
  std::string output;
  int64_t status = 0;  // the run's result (in-process) or the process exit status
  long peakKiB = 0;    // the executable's peak resident memory
};

// Runs the analysis in-process, with `dir` as the working directory.
RunResult runInProcess(const TempDir& dir, const std::vector<std::string>& args);

// The executable the end-to-end tests run, set from their command line.
struct ToolUnderTest {
  std::string binary;    // the executable
  std::string runner;    // if not empty, the executable is run through it (an emulator)
  std::string examples;  // the directory of the example project
};
ToolUnderTest& toolUnderTest();

// Runs the executable under test with `dir` as its working directory. Line ends of the output
// come back as LF when a runner is used.
RunResult runBinary(const std::filesystem::path& dir, const std::vector<std::string>& args);
inline RunResult runBinary(const TempDir& dir, const std::vector<std::string>& args) {
  return runBinary(dir.path(), args);
}

// The banner every run prints first.
std::string banner();

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_RUN_TOOL_H_
