#include "driver/read_ahead.h"

#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "driver/run_record.h"
#include "gtest/gtest.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// Files read ahead on the helper thread stand for a reading only when pass 3 comes to them
// outside any procedure and structure, and, for a local declared before the file's first
// procedure, with no procedure before either. Whatever the files, the output must be that of
// reading every file on one thread. Files go to the thread with fewer lines so far: the long
// file first keeps this thread busy, so that the helper reads ahead every file after it, and
// those files that must not stand come to pass 3 standing elsewhere.
TEST(ReadAhead, ReadingsAheadStandOnlyWhereTheyWouldBeRead) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int64_t takenOver;  // files whose reading ahead stands, without --masm
  };
  const std::string fresh = "gFresh DWORD 0\nFresh PROC\nLOCAL f:DWORD\nFresh ENDP\n";
  const Case cases[] = {
      {"a procedure left open with its locals, and one left open without",
       {{"a.asm", "P PROC\nLOCAL x:DWORD, unused:DWORD\n"},
        {"b.asm", "mov eax, x\nP ENDP\ngB DWORD 0\n"},
        {"c.asm", "Q PROC\n"},
        {"d.asm", "gD DWORD 0\nLOCAL d:DWORD\nQ ENDP\n"},
        {"e.asm", fresh}},
       0},
      {"a local before the file's first procedure takes the last procedure's name",
       {{"b.asm", "L1:\nLOCAL y:DWORD\nZ ENDP\n"},
        {"c.asm", "gC DWORD 0\n"},
        {"a.asm", "P PROC\nP ENDP\n"},
        {"d.asm", "L2:\nLOCAL z:DWORD\nZ ENDP\n"}},
       3},
      {"anonymous labels, COMMENT blocks and macros under --masm",
       {{"a.asm", "P PROC\n@@:\njmp @F\n@@:\nP ENDP\n"},
        {"b.asm", "COMMENT ~\nQ PROC\n~\nR PROC\n@@:\njmp @B\n@@:\nR ENDP\n"},
        {"c.asm", "M MACRO\ngHiddenInMacro DWORD 0\nENDM\ngC DWORD 0,\n  1, 2\nCOMMENT ~\n"},
        {"d.asm", fresh + "S PROC\nLOCAL lv:DWORD, myCount:DWORD, Count:DWORD\nmov eax, [lv]\n"
                          "mov eax, myCount\nS ENDP\n"}},
       4},
      {"a structure left open",
       {{"a.asm", "S STRUCT\nf DWORD ?\n"},
        {"b.asm", "gHidden DWORD 0\nS ENDS\n"},
        {"c.asm", fresh}},
       2},
      {"many readings in a row that cannot stand, then some that can",
       {{"open.asm", "R PROC\nLOCAL r:DWORD\n"},
        {"more.asm", "mov eax, r\n"},
        {"more2.asm", "mov eax, r\nLOCAL s:DWORD\n"},
        {"more3.asm", "R ENDP\n"},
        {"e.asm", fresh},
        {"f.asm", "gF DWORD 0\nF PROC\nF ENDP\nF2:\n"}},
       0},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    std::string list = "long.asm\n";
    files.add("long.asm", std::string(200, '\n'));
    for (const auto& [name, text] : c.files) {
      files.add(name, text);
      list += name + "\n";
    }
    files.add("list.lst", list);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"@list.lst"},
                                                 {"@list.lst", "--format=json"},
                                                 {"@list.lst", "--masm"}}) {
      // The records a run hands back (to the language server) come out alike too, the
      // locals found referenced among them.
      RunRecord expectedRecord;
      RunOptions read;
      read.files = &files;
      read.readEveryPass = true;
      read.matching.testEveryRecord = true;
      read.record = &expectedRecord;
      const RunResult expected = runWithOptions(args, read);
      for (const size_t smallList : {size_t{8}, size_t{0}}) {
        RunRecord record;
        RunOptions ahead;
        ahead.files = &files;
        ahead.twoThreadLines = 0;
        ahead.matching.smallList = smallList;
        ahead.record = &record;
        const RunResult result = runWithOptions(args, ahead);
        EXPECT_EQ(result.output, expected.output) << c.what << ", " << args.size();
        EXPECT_EQ(result.status, expected.status) << c.what << ", " << args.size();
        const auto same = [](const std::string& name) { return name; };
        sortDeclarations(record.declarations, same);
        sortDeclarations(expectedRecord.declarations, same);
        EXPECT_EQ(record.declarations, expectedRecord.declarations)
            << c.what << ", " << args.size();
        EXPECT_EQ(record.unreferenced, expectedRecord.unreferenced)
            << c.what << ", " << args.size();
        // Under --masm each file begins outside any procedure and structure, as a module is
        // assembled on its own: every reading ahead stands.
        const int64_t takenOver =
            args.back() == "--masm" ? static_cast<int64_t>(c.files.size()) : c.takenOver;
        EXPECT_EQ(result.stats.readAheadTakenOver, takenOver) << c.what << ", " << args.back();
      }
    }
  }
}

// A file that opens in pass 1 and in no later pass, as if deleted meanwhile.
class VanishingFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string& name) override {
    if (name == "gone.asm" && gone.exchange(true)) return nullptr;
    return files.open(name);
  }
  std::optional<FileIdentity> identify(const std::string& name) override {
    return files.identify(name);
  }
  std::vector<std::string> list(const std::string& dir) override { return files.list(dir); }

  MemoryFileSystem files;
  std::atomic<bool> gone{false};
};

// The helper could not open a file that pass 1 read: pass 3 says so where it stands, as it
// does on one thread.
TEST(ReadAhead, AFileTheHelperCannotOpenIsReportedInItsPlace) {
  std::string expected;
  for (const size_t twoThreadLines : {std::numeric_limits<size_t>::max(), size_t{0}}) {
    VanishingFileSystem vanishing;
    vanishing.files.add("long.asm", std::string(200, '\n'));
    vanishing.files.add("gone.asm", "gGone DWORD 0\n");
    vanishing.files.add("after.asm", "gAfter DWORD 0\n");
    RunOptions options;
    options.files = &vanishing;
    options.twoThreadLines = twoThreadLines;
    const RunResult result = runWithOptions({"long.asm", "gone.asm", "after.asm"}, options);
    if (twoThreadLines != 0) {
      expected = result.output;
      EXPECT_NE(expected.find("gone.asm - ERROR OPENING!"), std::string::npos) << expected;
    } else {
      EXPECT_EQ(result.output, expected);
    }
  }
}

}  // namespace
}  // namespace deadsym
