#include "support/run_binary.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"

namespace deadsym {

ToolUnderTest& toolUnderTest() {
  static ToolUnderTest tool;
  return tool;
}

RunResult runBinary(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  const ToolUnderTest& tool = toolUnderTest();
  if (tool.binary.empty()) {
    ADD_FAILURE() << "--binary=PATH must name the executable under test";
    return {};
  }
  std::vector<std::string> command;
  if (!tool.runner.empty()) command.push_back(tool.runner);
  command.push_back(tool.binary);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  TempDir scratch;
  const std::string outputFile = (scratch.path() / "stdout").string();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(121);
    execv(argv[0], argv.data());
    _exit(122);
  }
  int wstatus = 0;
  struct rusage usage {};
  wait4(child, &wstatus, 0, &usage);
  RunResult result;
  result.peakKiB = usage.ru_maxrss;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1000 - WTERMSIG(wstatus);
  std::ifstream in(outputFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  if (!tool.runner.empty()) {
    std::string plain;
    for (size_t i = 0; i < result.output.size(); ++i) {
      if (result.output[i] == '\r' && i + 1 < result.output.size() &&
          result.output[i + 1] == '\n') {
        continue;
      }
      plain += result.output[i];
    }
    result.output = plain;
  }
  return result;
}

}  // namespace deadsym
