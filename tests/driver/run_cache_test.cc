// Runs of one project one after another (the language server's, after each edit) keep what
// they read of each file for the runs after them. Random projects, edited a file at a time,
// must get from every run the output and the records of a run that reads every file in every
// pass: a kept reading may stand only for a file as it was read, under the datatypes, the
// standing and the names it was read with.
#include "driver/run_cache.h"

#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/run_record.h"
#include "gtest/gtest.h"
#include "support/random_text.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

struct Outcome {
  RunResult result;
  RunRecord record;
};

Outcome runProject(MemoryFileSystem& files, const std::vector<std::string>& args, RunCache* cache) {
  Outcome outcome;
  RunOptions options;
  options.files = &files;
  options.record = &outcome.record;
  options.cache = cache;
  // Without a cache: the plainest run, which reads every file in every pass.
  options.readEveryPass = cache == nullptr;
  options.matching.testEveryRecord = cache == nullptr;
  outcome.result = runWithOptions(args, options);
  return outcome;
}

// A random change to one line of `text`: one taken away, one added, or one replaced.
std::string editOneLine(std::mt19937& random, const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  const size_t at = lines.empty() ? 0 : random() % lines.size();
  const int change = static_cast<int>(random() % 3);
  if (change == 0 && !lines.empty()) lines.erase(lines.begin() + static_cast<ptrdiff_t>(at));
  if (change >= 1) {
    std::string line = randomSourceLines(random, 1);
    line.pop_back();
    if (change == 2 && !lines.empty()) lines[at] = line;
    if (change == 1 || lines.empty())
      lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), line);
  }
  std::string edited;
  for (const std::string& line : lines)
    edited += line + "\n";
  return edited;
}

TEST(RunCache, RunsAfterEditsReportWhatReadingEveryFileReports) {
  std::mt19937 random(2929);
  int differing = 0;
  PathStats kept;
  for (int round = 0; round < 400 && differing < 3; ++round) {
    MemoryFileSystem files;
    std::map<std::string, std::string> texts;
    texts["h1.inc"] = randomSourceLines(random, 3 + random() % 8, "include h2.inc");
    texts["h2.inc"] = randomSourceLines(random, 2 + random() % 6);
    const bool masm = round % 2 == 1;
    std::vector<std::string> args = {"--quiet"};
    if (masm) args.emplace_back("--masm");
    for (int m = 0; m < 4; ++m) {
      const std::string name = "m" + std::to_string(m) + ".asm";
      texts[name] = randomSourceLines(random, random() % 5) + "include h1.inc\n" +
                    randomSourceLines(random, random() % 6);
      args.push_back(name);
    }
    // Without --masm the includes are not followed: the list names the headers, one twice,
    // which a run reads once and repeats.
    if (!masm) args.insert(args.end(), {"h1.inc", "h2.inc", "h1.inc"});
    for (const auto& [name, text] : texts)
      files.add(name, text);
    RunCache cache;
    for (int step = 0; step < 8; ++step) {
      if (step > 0) {
        auto it = texts.begin();
        std::advance(it, random() % texts.size());
        it->second = random() % 4 == 0
                         ? randomSourceLines(random, 1 + random() % 8,
                                             it->first == "h1.inc" ? "include h2.inc" : "")
                         : editOneLine(random, it->second);
        files.add(it->first, it->second);
      }
      // Now and then the switches change, and what was kept goes.
      std::vector<std::string> stepArgs = args;
      if (step == 5) stepArgs.insert(stepArgs.begin() + 1, "--strict");
      const Outcome cached = runProject(files, stepArgs, &cache);
      const Outcome read = runProject(files, stepArgs, nullptr);
      kept.passOneShared += cached.result.stats.passOneShared;
      kept.passThreeShared += cached.result.stats.passThreeShared;
      kept.passFourShared += cached.result.stats.passFourShared;
      const bool same = cached.result.output == read.result.output &&
                        cached.result.status == read.result.status &&
                        cached.record.declarations == read.record.declarations &&
                        cached.record.unreferenced == read.record.unreferenced;
      if (!same) {
        ++differing;
        std::string dump;
        for (const std::string& arg : stepArgs)
          dump += arg + " ";
        for (const auto& [name, text] : texts)
          dump += "\n--- " + name + "\n" + text;
        ADD_FAILURE() << "round " << round << " step " << step << ": " << dump
                      << "=== with the cache\n"
                      << cached.result.output << "=== reading every file\n"
                      << read.result.output << "=== records: " << cached.record.declarations.size()
                      << " with the cache, " << read.record.declarations.size()
                      << " reading every file";
        break;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  // The runs took what earlier runs kept of each pass.
  EXPECT_GT(kept.passOneShared, 0);
  EXPECT_GT(kept.passThreeShared, 0);
  EXPECT_GT(kept.passFourShared, 0);
}

// After an edit of one module, a run reads that module alone: every other file, the modules
// included, is repeated from what the run before kept, in passes 1, 3 and 4.
TEST(RunCache, AnEditedModuleIsTheOnlyFileReadAgain) {
  MemoryFileSystem files;
  files.add("inc.inc", "Shared dd 0\nPOINT2 STRUCT\n  x dd ?\nPOINT2 ENDS\n");
  std::vector<std::string> args = {"--quiet", "--masm"};
  for (int m = 0; m < 5; ++m) {
    const std::string name = "m" + std::to_string(m) + ".asm";
    files.add(name, "include inc.inc\nP" + std::to_string(m) +
                        " proc\n  LOCAL v:DWORD\n@@:\n  mov eax, v\n  jmp @B\nP" +
                        std::to_string(m) + " endp\n");
    args.push_back(name);
  }
  RunCache cache;
  const Outcome first = runProject(files, args, &cache);
  EXPECT_EQ(first.result.stats.passThreeShared, 0);
  files.add("m2.asm", "include inc.inc\nP2 proc\n  call P3\n  ret\nP2 endp\nLonely:\n");
  const Outcome second = runProject(files, args, &cache);
  // Six files: five are repeated in each of passes 1, 3 and 4.
  EXPECT_EQ(second.result.stats.passOneShared, 5);
  EXPECT_EQ(second.result.stats.passThreeShared, 5);
  EXPECT_EQ(second.result.stats.passFourShared, 5);
  const Outcome read = runProject(files, args, nullptr);
  EXPECT_EQ(second.result.output, read.result.output);
  EXPECT_EQ(second.record.declarations, read.record.declarations);
  // Without a cache nothing is kept from run to run.
  const Outcome again = runProject(files, args, nullptr);
  EXPECT_EQ(again.result.stats.passThreeShared, 0);
}

// What the passes keep is charged to one budget: where the first tape of pass 3 takes it all,
// pass 3 tapes nothing more and pass 4 keeps no lines, and every run still reports what
// reading every file reports.
TEST(RunCache, TheKeepersShareOneBudget) {
  MemoryFileSystem files;
  files.add("inc.inc", "Shared dd 0\nHelper proc\n  LOCAL t:DWORD\n  ret\nHelper endp\n");
  files.add("m.asm", "include inc.inc\nstart:\n  call Helper\n  jmp start\n");
  const std::vector<std::string> args = {"--quiet", "--masm", "m.asm"};
  const Outcome read = runProject(files, args, nullptr);
  for (const size_t capacity : {ReadingsBudget::kCapacity, size_t{1}}) {
    SCOPED_TRACE(capacity);
    RunCache cache(capacity);
    runProject(files, args, &cache);
    const Outcome second = runProject(files, args, &cache);
    // Pass 3 tapes the module, which fills the small budget: not the header after it.
    EXPECT_EQ(second.result.stats.passThreeShared, capacity == 1 ? 1 : 2);
    EXPECT_EQ(second.result.stats.passFourShared, capacity == 1 ? 0 : 2);
    EXPECT_EQ(second.result.output, read.result.output);
    EXPECT_EQ(second.record.declarations, read.record.declarations);
  }
}

}  // namespace
}  // namespace deadsym
