#include "driver/counting_threads.h"

#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "gtest/gtest.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

// Pass 4 on two threads must count, print and report what reading every file on one thread
// does, with --masm too: files shared out between the threads reference each other's names, an
// include that every module names is read by one thread and repeated there, and files that cannot
// be opened keep their place in the output and in the report.
TEST(CountingThreads, CountWhatOneThreadCounts) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // list.lst among them
    int64_t passFourRepeats;  // readings of pass 4 repeated, on either thread
  };
  // Modules whose names are used by the next module only, so that every count crosses from
  // one thread's files to the other's; every fourth one is used nowhere.
  std::vector<std::pair<std::string, std::string>> modules{
      {"inc/shared.inc",
       "SHARED_VALUE EQU 1\ngShared DWORD 0\nSharedProc PROC\nSharedProc ENDP\n"
       "mov eax, gShared\n"}};
  std::string list;
  for (int m = 0; m < 8; ++m) {
    const std::string n = std::to_string(m);
    const std::string next = std::to_string(m + 1);
    std::string text = "include inc/shared.inc\ngData" + n + " DWORD 0\ngMore" + n +
                       " DWORD 0\nProc" + n + " PROC\nLOCAL v:DWORD\nLoop" + n + ":\nmov v, 1\n" +
                       "jmp Loop" + n + "\nProc" + n + " ENDP\n";
    if (m % 4 != 3) text += "mov eax, gData" + next + "\ncall Proc" + next + "\n";
    text += "mov eax, [GMORE" + n + "+4]\ncall SharedProc\n";
    // What --masm reads: anonymous labels, one never jumped to, a COMMENT block and a macro
    // that hide names.
    text += "@@:\njmp @F\n@@:\njmp @B\n@@:\nCOMMENT ~\nmov eax, gData" + next + "\n~\nM" + n +
            " MACRO\ncall Proc" + next + "\nENDM\n";
    // What --masm counts no use: a field and a macro parameter named as the next module's
    // globals, and this module's own declarations.
    text += "S" + n + " STRUCT\ngMore" + next + " DWORD ?\nS" + n + " ENDS\nK" + n +
            " MACRO gData" + next + "\nmov eax, gData" + next + "\nENDM\n";
    // A COMMENT block left open ends with its file.
    if (m % 2 == 0) text += "COMMENT ~\n";
    modules.emplace_back("mod" + n + ".asm", text);
    list += "mod" + n + ".asm\ninc/shared.inc\n";
  }
  std::vector<std::pair<std::string, std::string>> withMissing = modules;
  withMissing.emplace_back("list.lst", "missing.asm\n" + list + "gone/missing.inc\nmod1.asm\n");
  modules.emplace_back("list.lst", list);
  const Case cases[] = {
      {"modules that use each other's names, and a shared include", modules, 15},
      {"files that cannot be opened, among them", withMissing, 17},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    TempDir dir;
    for (const auto& [name, text] : c.files) {
      memory.add(name, text);
      dir.write(name, text);
    }
    ScopedCurrentPath cwd(dir.path());
    for (MemoryFileSystem* files : {&memory, static_cast<MemoryFileSystem*>(nullptr)}) {
      for (const std::vector<std::string>& args : {std::vector<std::string>{"@list.lst"},
                                                   {"@list.lst", "--format=json"},
                                                   {"@list.lst", "--masm"}}) {
        RunOptions read;
        read.readEveryPass = true;
        read.matching.testEveryRecord = true;
        read.files = files;
        const RunResult expected = runWithOptions(args, read);
        RunOptions twoThreads;
        twoThreads.twoThreadLines = 0;
        twoThreads.matching.smallList = 0;  // every list by its index, as large projects go
        twoThreads.files = files;
        const RunResult counted = runWithOptions(args, twoThreads);
        const char* where = files != nullptr ? "in memory" : "on disk";
        EXPECT_EQ(counted.output, expected.output)
            << c.what << ", " << args.size() << ", " << where;
        EXPECT_EQ(counted.status, expected.status)
            << c.what << ", " << args.size() << ", " << where;
        EXPECT_TRUE(counted.stats.passFourOnTwoThreads) << c.what << ", " << where;
        // The shared include is read once a thread and repeated there (not under --masm,
        // which reads every file).
        EXPECT_EQ(counted.stats.passFourRepeats, args.back() == "--masm" ? 0 : c.passFourRepeats)
            << c.what << ", " << args.back() << ", " << where;
      }
    }
  }
}

}  // namespace
}  // namespace deadsym
