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

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A runner (Wine) hands the Windows program's CR LF line ends on as they are.
std::string withPlainLineEnds(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

// Starts `argv` in `dir` with standard output and standard error going to files, waits for it,
// and collects what it wrote.
RunResult runChild(const std::filesystem::path& dir, std::vector<std::string> command,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<char*> argv;
  for (auto& word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  TempDir scratch;
  const std::string outputFile = (scratch.path() / "stdout").string();
  const std::string errorFile = (scratch.path() / "stderr").string();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
    for (const auto& [name, value] : environment)
      setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(122);
  }
  int wstatus = 0;
  struct rusage usage {};
  wait4(child, &wstatus, 0, &usage);
  RunResult result;
  result.peakKiB = usage.ru_maxrss;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1000 - WTERMSIG(wstatus);
  result.output = readFile(outputFile);
  result.errors = readFile(errorFile);
  if (!toolUnderTest().runner.empty()) {
    result.output = withPlainLineEnds(result.output);
    result.errors = withPlainLineEnds(result.errors);
  }
  return result;
}

bool haveBinary() {
  if (!toolUnderTest().binary.empty()) return true;
  ADD_FAILURE() << "--binary=PATH must name the executable under test";
  return false;
}

}  // namespace

RunResult runBinary(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  if (!haveBinary()) return {};
  const ToolUnderTest& tool = toolUnderTest();
  std::vector<std::string> command;
  if (!tool.runner.empty()) command.push_back(tool.runner);
  command.push_back(tool.binary);
  command.insert(command.end(), args.begin(), args.end());
  // Wine takes the names on a Linux disk to be in the locale's character set: in UTF-8, as the
  // tests write them, whatever the locale of the machine.
  if (!tool.runner.empty()) return runChild(dir, command, {{"LC_ALL", "C.UTF-8"}});
  return runChild(dir, command, {});
}

RunResult runScript(const std::filesystem::path& dir, const std::string& script) {
  if (!haveBinary()) return {};
  const ToolUnderTest& tool = toolUnderTest();
  const std::string deadsym = tool.runner.empty() ? tool.binary : tool.runner + " " + tool.binary;
  return runChild(dir, {"/bin/sh", "-c", script}, {{"DEADSYM", deadsym}});
}

}  // namespace deadsym
