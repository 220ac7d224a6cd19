// Running the real executable on files in a test directory, as a child process (POSIX only:
// on Windows the end-to-end tests run from Linux, under Wine).
#ifndef DEADSYM_TESTS_SUPPORT_RUN_BINARY_H_
#define DEADSYM_TESTS_SUPPORT_RUN_BINARY_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace deadsym {

// The executable the end-to-end tests run, set from their command line.
struct ToolUnderTest {
  std::string binary;    // the executable
  std::string runner;    // if not empty, the executable is run through it (an emulator)
  std::string examples;  // the directory of the example project
  std::string golden;    // the directory of the expected outputs
};
ToolUnderTest& toolUnderTest();

// Runs the executable under test with `dir` as its working directory. Line ends of the output
// and of standard error come back as LF when a runner is used.
RunResult runBinary(const std::filesystem::path& dir, const std::vector<std::string>& args);
inline RunResult runBinary(const TempDir& dir, const std::vector<std::string>& args) {
  return runBinary(dir.path(), args);
}

// Runs the shell script `script` with /bin/sh in `dir`, for what takes a shell to set up
// (pipes, redirections, closed descriptors). `$DEADSYM` in it starts the executable under
// test, through the runner if there is one.
RunResult runScript(const std::filesystem::path& dir, const std::string& script);

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_RUN_BINARY_H_
