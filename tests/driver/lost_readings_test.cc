#include "analysis/lost_readings.h"

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "driver/run.h"
#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// The files of a MemoryFileSystem, but for some openings of one name, counted from 1, which
// fail as if the file had been deleted in between. Safe on two threads.
class VanishingFiles : public FileSystem {
 public:
  VanishingFiles(MemoryFileSystem& files, std::string name, std::set<int> failing)
      : files_(files), name_(std::move(name)), failing_(std::move(failing)) {}

  std::unique_ptr<InputFile> open(const std::string& name) override {
    if (name == name_ && failing_.contains(++opens_)) return nullptr;
    return files_.open(name);
  }
  std::optional<FileIdentity> identify(const std::string& name) override {
    return files_.identify(name);
  }
  std::vector<std::string> list(const std::string& dir) override { return files_.list(dir); }
  bool isFolder(const std::string& name) override { return files_.isFolder(name); }
  std::string whyNotOpened(const std::string& name) override { return files_.whyNotOpened(name); }

 private:
  MemoryFileSystem& files_;
  std::string name_;
  std::set<int> failing_;
  std::atomic<int> opens_ = 0;
};

// lost.asm teaches a datatype, declares items and is the only file to use gUsedByLost;
// after.asm, read after it, calls Main and declares a local of its own.
MemoryFileSystem threeModules() {
  MemoryFileSystem files;
  files.add("main.asm",
            "gUsedByLost DWORD 0\ngDead DWORD 0\ngTyped MYTYPE 0\nMain PROC\n"
            "LOCAL unusedMain:DWORD\ncall LostProc\nMain ENDP\n");
  files.add("lost.asm",
            "MYTYPE EQU <DWORD>\ngLost DWORD 0\ngLostUnused DWORD 0\nLostProc PROC\n"
            "mov eax, gLost\nmov eax, gUsedByLost\nLostProc ENDP\n");
  files.add("after.asm",
            "After PROC\nLOCAL unusedAfter:DWORD\nAfter ENDP\ncall Main\ncall After\n");
  return files;
}

constexpr char kLostReason[] =
    "it does not exist since pass 1 read it; what it declares or references is not judged";

// A file that pass 1 read and a later pass cannot open leaves unjudged what its lost readings
// may have changed: its own items; after pass 4 lost it, every global, procedure and label;
// after pass 3 lost it, under the plain reading (where files stand on where the one before
// left off), what pass 3 made from there on. The file's line says so in every pass that
// cannot open it, and nothing else of the plain output changes.
TEST(LostReadings, LeaveUnjudgedWhatTheLostLinesMayHaveChanged) {
  struct Case {
    const char* what;
    std::set<int> failing;  // openings of lost.asm: one a pass, but pass 2 in default runs
    bool readEveryPass;
    bool masm;
    std::set<int> errorPasses;
    std::vector<std::string> variables;
  };
  const std::string dead = " FILE: main.asm LINE: 2 VAR (global): gDead.";
  const std::string typed = " FILE: main.asm LINE: 3 VAR (global): gTyped.";
  const std::string lostUnused = " FILE: lost.asm LINE: 3 VAR (global): gLostUnused.";
  const std::string mainLocal = " FILE: main.asm LINE: 5 VAR (local): unusedMain PROC: Main.";
  const std::string afterLocal = " FILE: after.asm LINE: 2 VAR (local): unusedAfter PROC: After.";
  const Case cases[] = {
      {"read in every pass",
       {},
       false,
       false,
       {},
       {dead, typed, lostUnused, mainLocal, afterLocal}},
      {"gone before pass 4", {3}, false, false, {4}, {mainLocal, afterLocal}},
      {"gone before pass 4, read every pass", {4}, true, false, {4}, {mainLocal, afterLocal}},
      {"gone before pass 4, --masm", {3}, false, true, {4}, {mainLocal, afterLocal}},
      {"gone before pass 3", {2, 3}, false, false, {3, 4}, {mainLocal}},
      // A run with a switch of ours opens a file once more to tell why it did not open.
      {"gone before pass 3, --masm", {2, 3, 4}, false, true, {3, 4}, {mainLocal, afterLocal}},
      {"gone in pass 3 alone", {2}, false, false, {3}, {dead, typed, mainLocal}},
      {"gone in pass 3 alone, --masm", {2}, false, true, {3}, {dead, typed, mainLocal, afterLocal}},
      // Pass 2 goes by what pass 1 noted of the file: MYTYPE is still learnt.
      {"gone in pass 2 alone", {2}, true, false, {2}, {dead, typed, mainLocal, afterLocal}},
      {"gone before pass 2", {2, 3, 4}, true, false, {2, 3, 4}, {mainLocal}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory = threeModules();
    VanishingFiles files(memory, "lost.asm", c.failing);
    RunOptions options;
    options.files = &files;
    options.readEveryPass = c.readEveryPass;
    std::vector<std::string> args{"main.asm", "lost.asm", "after.asm"};
    if (c.masm) args.push_back("--masm");
    const RunResult run = runWithOptions(args, options);
    std::vector<std::string> passes;
    for (int pass = 1; pass <= 4; ++pass) {
      std::string error;
      if (c.errorPasses.contains(pass)) {
        error = " - ERROR OPENING!";
        if (c.masm) error += std::string(" (") + kLostReason + ")";
      }
      passes.push_back(processing("main.asm") + processing("lost.asm") + error +
                       processing("after.asm"));
    }
    EXPECT_EQ(run.output, banner() + fourPasses(passes) + totalAndReport(19, {}, c.variables))
        << c.what;
    EXPECT_EQ(run.status, static_cast<int64_t>(c.variables.size())) << c.what;
  }
}

// The lost file is named in every format, with why and what it leaves unjudged, and fails the
// run under --strict, as a file that cannot be opened does.
TEST(LostReadings, NamedInEveryFormatAndFailStrictRuns) {
  struct Case {
    std::vector<std::string> args;
    std::string shows;
    int64_t status;
  };
  const std::string reason = kLostReason;
  const Case cases[] = {
      {{"--format=gnu"},
       "deadsym: warning: cannot open source file 'lost.asm': " + reason + " [DS005]\n",
       2},
      {{"--format=msvc", "--strict"},
       "deadsym: error DS005: cannot open source file 'lost.asm': " + reason + "\n",
       2},
      {{"--format=json"},
       "\"unreadable\":[{\"file\":\"lost.asm\",\"kind\":\"source\",\"reason\":\"" + reason + "\"}]",
       2},
      {{"--format=sarif", "--strict"}, "\"executionSuccessful\":false", 2},
      {{"--format=github"}, "::warning title=DS005 File that cannot be read::cannot open", 2},
      {{"--quiet", "--strict"}, "\n FILE: lost.asm: " + reason + "\n All done.\n", 2},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory = threeModules();
    VanishingFiles files(memory, "lost.asm", {3});
    RunOptions options;
    options.files = &files;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"main.asm", "lost.asm", "after.asm"});
    const RunResult run = runWithOptions(args, options);
    EXPECT_NE(run.output.find(c.shows), std::string::npos) << c.args[0] << "\n" << run.output;
    EXPECT_EQ(run.status, c.status) << c.args[0];
  }
  // A keep entry for an item left unjudged kept it: it is no stale suppression.
  MemoryFileSystem kept = threeModules();
  kept.add("keep.txt", "gDead\n");
  VanishingFiles keptFiles(kept, "lost.asm", {3});
  RunOptions keeping;
  keeping.files = &keptFiles;
  const RunResult keepRun =
      runWithOptions({"--keep=keep.txt", "main.asm", "lost.asm", "after.asm"}, keeping);
  EXPECT_EQ(keepRun.output.find("Suppression that matches nothing"), std::string::npos)
      << keepRun.output;
  EXPECT_EQ(keepRun.status, 2);
  // A run that finds nothing else still fails under --strict.
  MemoryFileSystem memory;
  memory.add("a.asm", "call B\n");
  memory.add("b.asm", "B PROC\nB ENDP\n");
  VanishingFiles files(memory, "a.asm", {2});
  RunOptions options;
  options.files = &files;
  EXPECT_EQ(runWithOptions({"--strict", "a.asm", "b.asm"}, options).status, 1);
}

// Pass 4 on two threads loses a reading as one thread does. The include is listed twice, so
// that no helper reads it ahead in pass 3 and it is opened twice in every pass that reads it.
TEST(LostReadings, PassFourOnTwoThreadsLosesAsOneThreadDoes) {
  MemoryFileSystem memory;
  memory.add("a.asm", "gA DWORD 0\ncall SharedProc\nA PROC\nLOCAL la:DWORD\nA ENDP\ncall A\n");
  memory.add("shared.inc", "SharedProc PROC\nmov eax, gA\nSharedProc ENDP\ngShared DWORD 0\n");
  memory.add("b.asm", "gB DWORD 0\nB PROC\nLOCAL lb:DWORD\nB ENDP\ncall B\n");
  memory.add("list.lst", "a.asm\nshared.inc\nb.asm\nshared.inc\n");
  for (const std::set<int>& failing : {std::set<int>{5, 6}, std::set<int>{6}, {3, 4, 5, 6}}) {
    VanishingFiles oneThreadFiles(memory, "shared.inc", failing);
    RunOptions oneThread;
    oneThread.files = &oneThreadFiles;
    const RunResult expected = runWithOptions({"@list.lst"}, oneThread);
    VanishingFiles twoThreadFiles(memory, "shared.inc", failing);
    RunOptions twoThreads = oneThread;
    twoThreads.files = &twoThreadFiles;
    twoThreads.twoThreadLines = 0;
    twoThreads.matching.smallList = 0;  // every list by its index, as large projects go
    const RunResult counted = runWithOptions({"@list.lst"}, twoThreads);
    EXPECT_TRUE(counted.stats.passFourOnTwoThreads);
    EXPECT_EQ(counted.output, expected.output) << *failing.begin();
    EXPECT_EQ(counted.status, expected.status) << *failing.begin();
    // No global, procedure or label is judged, and shared.inc declares nothing that is.
    EXPECT_EQ(countOf(counted.output, "VAR (global)"), 0U) << counted.output;
    EXPECT_EQ(countOf(counted.output, "Proc: "), 0U) << counted.output;
    EXPECT_EQ(countOf(counted.output, " - ERROR OPENING!"), failing.size()) << counted.output;
  }
}

}  // namespace
}  // namespace deadsym
