// Under --each a header that several programs include is read once a pass for all of them where
// their readings go alike. Random programs and headers, whose readings depend on where the
// includer left pass 3, on the programs' datatypes and on names that end or hold others, must
// report what a run that reads every file in every pass reports.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/random_text.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

TEST(Each, SharingReportsWhatReadingEveryFileReports) {
  std::mt19937 random(4242);
  int differing = 0;
  PathStats shared;
  for (int round = 0; round < 3000; ++round) {
    MemoryFileSystem files;
    std::map<std::string, std::string> texts;
    texts["h1.inc"] = randomSourceLines(random, 3 + random() % 8, "include h2.inc");
    texts["h2.inc"] = randomSourceLines(random, 2 + random() % 6);
    std::vector<std::string> args = {"--quiet"};
    if (round % 2 == 1) args.emplace_back("--masm");
    args.emplace_back("--each");
    const int programs = 2 + static_cast<int>(random() % 4);
    for (int p = 0; p < programs; ++p) {
      const std::string name = "p" + std::to_string(p) + "/m.asm";
      std::string text = randomSourceLines(random, random() % 4);
      text += random() % 3 == 0 ? "include h2.inc\n" : "include h1.inc\n";
      text += randomSourceLines(random, random() % 4);
      if (random() % 2 == 0) text += "include h1.inc\n" + randomSourceLines(random, random() % 3);
      texts[name] = text;
      args.push_back(name);
    }
    for (const auto& [name, text] : texts)
      files.add(name, text);
    const RunResult sharing = runInMemory(files, args);
    const RunResult reading = runInMemory(files, args, MatchingOptions{.testEveryRecord = true});
    shared.passOneShared += sharing.stats.passOneShared;
    shared.passTwoShared += sharing.stats.passTwoShared;
    shared.passThreeShared += sharing.stats.passThreeShared;
    shared.passFourShared += sharing.stats.passFourShared;
    if (sharing.output != reading.output && ++differing <= 3) {
      std::string dump;
      for (const std::string& arg : args)
        dump += arg + " ";
      for (const auto& [name, text] : texts)
        dump += "\n--- " + name + "\n" + text;
      ADD_FAILURE() << "round " << round << ": " << dump << "=== sharing\n"
                    << sharing.output << "=== reading every file\n"
                    << reading.output;
    }
  }
  EXPECT_EQ(differing, 0);
  // The rounds took every way of sharing a header's reading.
  EXPECT_GT(shared.passOneShared, 0);
  EXPECT_GT(shared.passTwoShared, 0);
  EXPECT_GT(shared.passThreeShared, 0);
  EXPECT_GT(shared.passFourShared, 0);
}

}  // namespace
}  // namespace deadsym
