// Fuzzes a whole run: the input is cut into a few files (two sources, a list file and a
// datatype file) in a scratch directory, and the tool runs on them in-process. The run must
// end, its count must equal the number of items its report lists, and a run that tests every
// symbol against every line must print exactly the same.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "text/output.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A directory of our own for the files of every input, made once per process.
const std::filesystem::path& scratchDirectory() {
  static const std::filesystem::path path = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("deadsym-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return dir;
  }();
  return path;
}

size_t countOf(const std::string& text, const std::string& what, size_t from) {
  size_t count = 0;
  for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scratchDirectory();
  // Keep the run inside the scratch directory: an include of /dev/zero would read forever,
  // as it would in any tool that reads what it is told to.
  if (std::string_view(reinterpret_cast<const char*>(data), size).find('/') !=
      std::string_view::npos) {
    return 0;
  }
  // Files are separated by the byte sequence "\x01\x02"; the first byte picks the switches.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const bool verbose = size > 0 && (data[0] & 1) != 0;
  const char* const names[] = {"a.asm", "b.asm", "list.lst", "types.txt"};
  size_t from = size > 0 ? 1 : 0;
  for (const char* name : names) {
    size_t end = input.find("\x01\x02", from);
    if (end == std::string::npos) end = input.size();
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(input.data() + from, static_cast<std::streamsize>(end - from));
    from = std::min(end + 2, input.size());
  }
  std::vector<const char*> argv{"deadsym", "a.asm", "@list.lst", "!types.txt", "b.asm"};
  if (verbose) argv.push_back("-v");
  std::string output;
  deadsym::Output out(&output);
  const int64_t count = deadsym::runDeadsym(static_cast<int>(argv.size()), argv.data(), out);
  // Names never hold a line feed, so the report starts after the one "Total lines" line.
  const size_t report = output.find("\nTotal lines: ");
  if (report == std::string::npos) {
    check(count == -2);
  } else {
    check(count >= 0);
    check(static_cast<size_t>(count) == countOf(output, "\n FILE: ", report));
  }
  std::string simpleOutput;
  deadsym::Output simpleOut(&simpleOutput);
  deadsym::RunOptions simple;
  simple.simpleMatching = true;
  check(deadsym::runDeadsym(static_cast<int>(argv.size()), argv.data(), simpleOut, simple) ==
        count);
  check(simpleOutput == output);
  return 0;
}
