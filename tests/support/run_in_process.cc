/*
 * Runs the tool's entry point runDeadsym inside the test process, with its output and standard
 * error captured in strings of the RunResult. The three entry points differ only in the RunOptions
 * handed to the shared run helper: an in-memory file system, the caller's options, or the real
 * disk with the working directory changed for the call.
 */
#include "support/run_in_process.h"

#include "text/output.h"

namespace deadsym {
namespace {

RunResult run(const std::vector<std::string>& args, const RunOptions& options) {
  // "deadsym" fills argv[0], so `args` are exactly the words after the program name. The pointers
  // refer into `args`, which outlives the call.
  std::vector<const char*> argv{"deadsym"};
  for (const auto& arg : args)
    argv.push_back(arg.c_str());
  RunResult result;
  Output out(&result.output);
  Output errors(&result.errors);
  RunOptions counted = options;
  // A sink the caller supplied is kept, and result.errors then stays empty. Statistics always go
  // into the result.
  if (counted.errors == nullptr) counted.errors = &errors;
  counted.stats = &result.stats;
  result.status = runDeadsym(static_cast<int>(argv.size()), argv.data(), out, counted);
  return result;
}

}  // namespace

RunResult runInMemory(MemoryFileSystem& files, const std::vector<std::string>& args,
                      const MatchingOptions& matching,
                      const std::optional<std::string>& includeVariable) {
  RunOptions options;
  options.files = &files;
  options.matching = matching;
  // A run that tests every record also reads every file in every pass, which makes it the plain
  // reference run.
  options.readEveryPass = matching.testEveryRecord;
  options.includeVariable = includeVariable;
  return run(args, options);
}

RunResult runWithOptions(const std::vector<std::string>& args, const RunOptions& options) {
  return run(args, options);
}

RunResult runInProcess(const TempDir& dir, const std::vector<std::string>& args) {
  // The previous directory is restored when `cwd` is destroyed, after run has returned.
  ScopedCurrentPath cwd(dir.path());
  return run(args, {});
}

std::string banner() {
  std::string text;
  Output out(&text);
  printBanner(out);
  return text;
}

}  // namespace deadsym
