// The program: "--lsp" as the first argument serves an editor on standard input and output;
// anything else is one run of the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver/exit_status.h"
#include "driver/heap.h"
#include "driver/long_switches.h"
#include "driver/run.h"
#include "lsp/serve.h"
#include "text/output.h"
#include "text/platform.h"

namespace {

// Memory that cannot be had, on any thread, ends the run at once: what it would have reported
// is incomplete, so the status must read neither as clean nor as a count. Nothing is allocated
// on the way out.
[[noreturn]] void outOfMemory() {
  std::fputs("deadsym: out of memory\n", stderr);
  std::_Exit(deadsym::exitStatusFor(deadsym::kOutOfMemory));
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(outOfMemory);
  deadsym::prepareHeap();
  // The language server speaks on standard input and output; nothing else may be written there.
  if (argc > 1 && std::strcmp(argv[1], "--lsp") == 0) {
    deadsym::useBinaryMode(stdin);
    deadsym::useBinaryMode(stdout);
    return deadsym::serveLanguage(stdin, stdout, stderr);
  }
  // Fully buffered: a verbose run prints a line for every reference it finds. The driver
  // flushes after each file's progress line, so that a run that blocks shows where.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  deadsym::Output out(stdout);
  deadsym::RunOptions options;
  options.output = stdout;
  deadsym::Output errors(stderr);
  options.errors = &errors;
  if (const char* include = std::getenv("INCLUDE")) options.includeVariable = include;
  // As UTF-8 on Windows, where argv holds only what the ANSI code page can.
  std::vector<std::string> arguments = deadsym::processArguments(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's name
  const int64_t result =
      deadsym::runDeadsym(deadsym::parseCommandLine(std::move(arguments)), out, options);
  out.flush();
  if (!out.ok()) {
    // A report that did not arrive must not pass for a clean run or for a count.
    std::fprintf(stderr, "deadsym: cannot write to standard output: %s\n",
                 std::strerror(out.error()));
    return deadsym::exitStatusFor(deadsym::kOutputFailed);
  }
  return deadsym::exitStatusFor(result);
}
