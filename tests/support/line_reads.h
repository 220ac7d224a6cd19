// The reads a LineReader makes of a text, as the runs read their files.
#ifndef DEADSYM_TESTS_SUPPORT_LINE_READS_H_
#define DEADSYM_TESTS_SUPPORT_LINE_READS_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/file_system.h"
#include "text/line_reader.h"

namespace deadsym {

// Every read of at most `limit` characters of a file that holds `bytes`, as the reader hands
// it out (a line's end included).
inline std::vector<std::string> lineReads(const std::string& bytes, size_t limit) {
  MemoryFileSystem files;
  files.add("f", bytes);
  LineReader reader(files);
  std::vector<std::string> reads;
  if (!reader.open("f")) return reads;
  std::string_view text;
  while (reader.read(limit, &text))
    reads.emplace_back(text);
  return reads;
}

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_LINE_READS_H_
