// The cost of reading alone, as deadsym reads: every file named in a list (one name a line),
// read through one buffer of the size its line reader uses, the whole list as many times as
// asked. The whole-run benchmark sets deadsym against it as well as against cat, which takes a
// new buffer for every file it reads and so pays the page faults of each.
//
//   deadsym_read_files LIST [TIMES]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "text/line_reader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: deadsym_read_files LIST [TIMES]\n");
    return 2;
  }
  std::vector<std::string> names;
  std::ifstream list(argv[1]);
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) names.push_back(name);
  const int times = argc > 2 ? std::atoi(argv[2]) : 1;
  const std::unique_ptr<char[]> buffer(new char[deadsym::kReadBufferSize]);
  unsigned long long bytes = 0;
  for (int time = 0; time < times; ++time) {
    for (const std::string& name : names) {
      std::FILE* file = std::fopen(name.c_str(), "rb");
      if (file == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", name.c_str());
        return 1;
      }
      std::setvbuf(file, nullptr, _IONBF, 0);
      for (size_t got; (got = std::fread(buffer.get(), 1, deadsym::kReadBufferSize, file)) > 0;)
        bytes += got;
      std::fclose(file);
    }
  }
  // (Printed so that the reading cannot be left out.)
  std::printf("%llu\n", bytes);
  return 0;
}
