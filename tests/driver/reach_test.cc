// --reach on random programs, checked against a plain walk of the call graph the test drew:
// what the run reports is exactly what the walk does not reach, whichever reading noted the
// lines, and it holds all that --masm reports.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// The names the report lists, "P3" for a procedure and "g1" for a global.
std::set<std::string> reported(const std::string& output) {
  std::set<std::string> names;
  for (const std::string_view kind : {" Proc: ", " VAR (global): "}) {
    for (size_t at = output.find(kind); at != std::string::npos; at = output.find(kind, at + 1)) {
      const size_t from = at + kind.size();
      names.insert(output.substr(from, output.find('.', from) - from));
    }
  }
  return names;
}

TEST(Reach, RandomProgramsMatchAPlainWalk) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 200; ++round) {
    const int procs = 2 + static_cast<int>(random() % 10);
    const int globals = static_cast<int>(random() % 4);
    std::vector<std::vector<int>> calls(procs);
    std::vector<std::vector<int>> uses(procs);
    std::vector<int> fromStart;
    for (int p = 0; p < procs; ++p) {
      if (random() % 4 == 0) fromStart.push_back(p);
      for (int q = 0; q < procs; ++q) {
        if (random() % 5 == 0) calls[p].push_back(q);
      }
      for (int g = 0; g < globals; ++g) {
        if (random() % 3 == 0) uses[p].push_back(g);
      }
    }
    std::string source = ".data\n";
    for (int g = 0; g < globals; ++g)
      source += "g" + std::to_string(g) + " dd 0\n";
    source += ".code\nstart:\n";
    for (const int p : fromStart)
      source += "  call P" + std::to_string(p) + "\n";
    source += "  ret\n";  // not falling into the first procedure
    for (int p = 0; p < procs; ++p) {
      source += "P" + std::to_string(p) + " proc\n";
      for (const int q : calls[p])
        source += "  call P" + std::to_string(q) + "\n";
      for (const int g : uses[p])
        source += "  mov eax, g" + std::to_string(g) + "\n";
      source += "  ret\nP" + std::to_string(p) + " endp\n";
    }
    source += "end start\n";

    // The plain walk: from what the code after start calls, along the calls.
    std::vector<bool> live(procs);
    std::vector<int> queue = fromStart;
    for (const int p : fromStart)
      live[p] = true;
    for (size_t head = 0; head < queue.size(); ++head) {
      for (const int q : calls[queue[head]]) {
        if (!live[q]) {
          live[q] = true;
          queue.push_back(q);
        }
      }
    }
    std::set<std::string> dead;
    std::vector<bool> usedGlobal(globals);
    for (int p = 0; p < procs; ++p) {
      if (!live[p]) dead.insert("P" + std::to_string(p));
      for (const int g : uses[p])
        usedGlobal[g] = usedGlobal[g] || live[p];
    }
    for (int g = 0; g < globals; ++g) {
      if (!usedGlobal[g]) dead.insert("g" + std::to_string(g));
    }

    MemoryFileSystem files;
    files.add("m.asm", source);
    const std::set<std::string> reach = reported(runInMemory(files, {"--reach", "m.asm"}).output);
    EXPECT_EQ(reach, dead) << source;
    // Pass 4 notes the lines as it counts them, in a program of --each too; under -v the reach
    // step reads them again itself. All give the same.
    EXPECT_EQ(reported(runInMemory(files, {"--reach", "--each=file", "m.asm"}).output), dead);
    EXPECT_EQ(reported(runInMemory(files, {"--reach", "-v", "m.asm"}).output), dead);
    for (const std::string& name : reported(runInMemory(files, {"--masm", "m.asm"}).output))
      EXPECT_TRUE(reach.contains(name)) << name << " in\n" << source;
  }
}

}  // namespace
}  // namespace deadsym
