// Fuzzes a whole run: the input is cut into a few files (two sources, a list file and a
// datatype file) held in memory, and the tool runs on them in-process. The run must end, its
// count must equal the number of items its report lists, and runs that scan every list through
// the name indexes or that test every symbol against every line must print exactly the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "text/file_system.h"
#include "text/output.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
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
  // Files are separated by the byte sequence "\x01\x02"; the first byte picks the switches.
  // Names that are not among the four (an include line's, a list file's) open nothing.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const bool verbose = size > 0 && (data[0] & 1) != 0;
  deadsym::MemoryFileSystem files;
  size_t from = size > 0 ? 1 : 0;
  for (const char* name : {"a.asm", "b.asm", "list.lst", "types.txt"}) {
    size_t end = input.find("\x01\x02", from);
    if (end == std::string::npos) end = input.size();
    files.add(name, std::string_view(input).substr(from, end - from));
    from = std::min(end + 2, input.size());
  }
  std::vector<const char*> argv{"deadsym", "a.asm", "@list.lst", "!types.txt", "b.asm"};
  if (verbose) argv.push_back("-v");
  // The second bit reads the sources as the assembler does.
  if (size > 0 && (data[0] & 2) != 0) argv.push_back("--masm");
  const int argc = static_cast<int>(argv.size());

  std::string output;
  deadsym::Output out(&output);
  deadsym::RunOptions options;
  options.files = &files;
  const int64_t count = deadsym::runDeadsym(argc, argv.data(), out, options);
  // Names never hold a line feed, so the report starts after the one "Total lines" line.
  const size_t report = output.find("\nTotal lines: ");
  if (report == std::string::npos) {
    check(count == -2);
  } else {
    check(count >= 0);
    check(static_cast<size_t>(count) == countOf(output, "\n FILE: ", report));
  }

  // Every list through its index, however short; the same with passes 3 and 4 on two
  // threads, however few the lines; then every record tested in turn, with every pass reading
  // the files.
  deadsym::RunOptions indexed = options;
  indexed.matching.smallList = 0;
  deadsym::RunOptions twoThreads = indexed;
  twoThreads.twoThreadLines = 0;
  deadsym::RunOptions everyRecord = options;
  everyRecord.matching.testEveryRecord = true;
  everyRecord.readEveryPass = true;
  for (const deadsym::RunOptions& other : {indexed, twoThreads, everyRecord}) {
    std::string otherOutput;
    deadsym::Output otherOut(&otherOutput);
    check(deadsym::runDeadsym(argc, argv.data(), otherOut, other) == count);
    check(otherOutput == output);
  }
  return 0;
}
