/*
 * Runs the tool either in-process or as a child process. runInProcess changes directory for the
 * call and captures only the output and the status. runBinary finds the executable through
 * DEADSYM_BIN and an optional DEADSYM_RUNNER. It forks a child that moves into the test directory,
 * sends its standard output to a file and execs the command. The parent waits, reads and deletes
 * that file, and drops CR before LF when a runner was used.
 */
#include "support/run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "driver/run.h"
#include "gtest/gtest.h"
#include "text/output.h"

namespace deadsym {

RunResult runInProcess(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"deadsym"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  ScopedCurrentPath cwd(dir.path());
  RunResult result;
  Output out(&result.output);
  result.status = runDeadsym(static_cast<int>(argv.size()), argv.data(), out);
  return result;
}

RunResult runBinary(const TempDir& dir, const std::vector<std::string>& args) {
  // The environment is read on each call. Without DEADSYM_BIN, the test fails and gets an empty
  // result with status 0.
  const char* binary = std::getenv("DEADSYM_BIN");
  const char* runner = std::getenv("DEADSYM_RUNNER");
  if (binary == nullptr) {
    ADD_FAILURE() << "DEADSYM_BIN must name the executable under test";
    return {};
  }
  std::vector<std::string> command;
  // An empty DEADSYM_RUNNER counts as no runner.
  if (runner != nullptr && *runner != '\0') command.push_back(runner);
  command.push_back(binary);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `command`, which must live until execv. The forked child has
  // its own copy of them.
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The file sits beside the directory, named after it, for example "/tmp/deadsym-test-7.stdout".
  // It is kept outside the directory the child works in.
  const std::string outputFile = (dir.path().parent_path() /
                                  (dir.path().filename().string() + ".stdout")).string();
  const pid_t child = fork();
  if (child == 0) {
    // The child's exit codes 120, 121 and 122 mark a failed chdir, a failed open or dup2, and a
    // failed execv. The parent sees them as ordinary exit statuses.
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(121);
    execv(argv[0], argv.data());
    _exit(122);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  RunResult result;
  // A signal gives -1000 minus its number, for example -1011 for signal 11, which cannot collide
  // with an exit status of 0 to 255.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1000 - WTERMSIG(wstatus);
  std::ifstream in(outputFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  std::remove(outputFile.c_str());
  // Only a CR directly before an LF is dropped, and a lone CR stays.
  if (runner != nullptr && *runner != '\0') {
    std::string plain;
    for (size_t i = 0; i < result.output.size(); ++i) {
      if (result.output[i] == '\r' && i + 1 < result.output.size() && result.output[i + 1] == '\n') {
        continue;
      }
      plain += result.output[i];
    }
    result.output = plain;
  }
  return result;
}

std::string banner() {
  std::string text;
  Output out(&text);
  printBanner(out);
  return text;
}

}  // namespace deadsym
