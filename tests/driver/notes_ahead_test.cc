#include "driver/notes_ahead.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/reading_notes.h"
#include "driver/run.h"
#include "gtest/gtest.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// Holds back the first opening of `first` until each of `awaited` was opened (or tried), so
// that the helper, which reads from the back of the list, has read them all while pass 1 is
// still at its first file: pass 1 then takes over every reading, and a fault in taking one over
// cannot hide behind a file that pass 1 happened to read itself.
class HoldingFileSystem : public FileSystem {
 public:
  HoldingFileSystem(std::string first, std::set<std::string> awaited)
      : first_(std::move(first)), awaited_(std::move(awaited)) {}

  std::unique_ptr<InputFile> open(const std::string& name) override {
    std::unique_lock<std::mutex> lock(lock_);
    if (name == first_ && !held_) {
      held_ = true;
      // Bounded, so that a helper that never comes makes the test fail, not hang.
      timedOut_ =
          !opened_.wait_for(lock, std::chrono::seconds(10), [&] { return awaited_.empty(); });
    } else if (awaited_.erase(name) != 0) {
      opened_.notify_all();
    }
    return files.open(name);
  }
  std::optional<FileIdentity> identify(const std::string& name) override {
    return files.identify(name);
  }
  std::vector<std::string> list(const std::string& dir) override { return files.list(dir); }
  std::string whyNotOpened(const std::string& name) override { return files.whyNotOpened(name); }

  // Whether the first file was held back until the helper had opened every awaited one.
  bool heldUntilAllOpened() {
    const std::lock_guard<std::mutex> lock(lock_);
    return held_ && !timedOut_;
  }

  MemoryFileSystem files;

 private:
  std::mutex lock_;
  std::condition_variable opened_;
  std::string first_;
  std::set<std::string> awaited_;
  bool held_ = false;
  bool timedOut_ = false;
};

using Files = std::vector<std::pair<std::string, std::string>>;

// Runs the list of long.asm, then `files` (an empty text names a file added before), then
// `missing` files that do not exist, with the helper reading ahead every file it may while
// pass 1 is at long.asm, and checks that the run is that of reading every file on one thread,
// and that pass 1 took over the notes of the `takenOver` files after long.asm (under --masm,
// of at least as many: a file the list names twice is one entry there, which the helper may
// read).
void expectAsRead(const char* what, const Files& files, size_t missing, int64_t takenOver,
                  const std::vector<std::vector<std::string>>& argsList) {
  std::vector<std::string> names = {"long.asm"};
  for (const auto& [name, text] : files)
    names.push_back(name);
  for (size_t k = 0; k < missing; ++k)
    names.push_back("missing" + std::to_string(k) + ".asm");
  std::string list;
  std::map<std::string, int> named;
  for (const std::string& name : names) {
    list += name + "\n";
    ++named[name];
  }
  // The helper reads the files the list names once, but the first.
  std::set<std::string> awaited;
  for (const auto& [name, times] : named) {
    if (times == 1 && name != "long.asm") awaited.insert(name);
  }
  for (const std::vector<std::string>& args : argsList) {
    MemoryFileSystem plain;
    HoldingFileSystem holding("long.asm", awaited);
    for (MemoryFileSystem* memory : {&plain, &holding.files}) {
      memory->add("long.asm", "gLong DWORD 0\nLongProc PROC\nLongProc ENDP\n");
      for (const auto& [name, text] : files) {
        if (!text.empty()) memory->add(name, text);
      }
      memory->add("list.lst", list);
    }
    RunOptions read;
    read.files = &plain;
    read.readEveryPass = true;
    read.matching.testEveryRecord = true;
    const RunResult expected = runWithOptions(args, read);
    RunOptions ahead;
    ahead.files = &holding;
    ahead.twoThreadLines = 0;
    const RunResult result = runWithOptions(args, ahead);
    EXPECT_EQ(result.output, expected.output) << what << ", " << args.back();
    EXPECT_EQ(result.status, expected.status) << what << ", " << args.back();
    EXPECT_TRUE(holding.heldUntilAllOpened()) << what << ", " << args.back();
    // long.asm, the first entry, is pass 1's to read unless the helper gets to it first.
    EXPECT_GE(result.stats.notesTakenOver, takenOver) << what << ", " << args.back();
    if (args.back() != "--masm") {
      EXPECT_LE(result.stats.notesTakenOver, takenOver + 1) << what << ", " << args.back();
    }
  }
}

// What pass 1 finds in a file does not depend on the files before it, except for what the
// notes tell: taken over from the helper, the notes must make the run that of reading every
// file on one thread, with includes followed at their place in the list, structure depths and
// datatypes carried across files, and aliases learned by pass 2.
TEST(NotesAhead, NotesTakenOverActAsReadingTheFiles) {
  struct Case {
    const char* what;
    Files files;
    size_t missing;
    int64_t takenOver;  // files whose notes pass 1 takes over from the helper
  };
  const Case cases[] = {
      {"includes: of a file on the list, of a file not on it, of itself, of a missing file",
       {{"a.asm", "include inc.inc\ninclude b.asm\ngA DWORD 0\nmov eax, gInc\n"},
        {"b.asm", "include b.asm\ngB DWORD 0\ninclude nowhere.inc\ninclude ./b.asm\n"},
        {"c.asm", "INCLUDE inc.inc\ncall IncProc\n"},
        {"inc.inc", "gInc DWORD 0\nIncProc PROC\nIncProc ENDP\n"}},
       0,
       4},
      {"structures opened in one file and closed in another, or left open; datatypes across "
       "files",
       {{"s.asm", "POINT STRUCT\nx DWORD ?\n"},
        {"t.asm", "y DWORD ?\nPOINT ENDS\ngP POINT <>\ngAfter DWORD 0\n"},
        {"u.asm", "gEarly RECT <>\n"},
        {"v.asm", "RECT STRUC\nleft DWORD ?\nRECT ENDS\nENDS\nENDS\n"},
        {"w.asm", "gW RECT <>\nLeftOpen STRUCT\n"}},
       0,
       5},
      {"aliases learned in pass 2 from the notes, a file named twice, missing files",
       {{"e.asm", "MYINT EQU DWORD\nOTHER = MYINT\n"},
        {"f.asm", "gF MYINT 0\ngO OTHER 0\n"},
        {"e.asm", ""},
        {"g.asm", "LATE EQU <BYTE>\ngL LATE 0\n"}},
       2,
       2},
      // Structures opened in a COMMENT block are closed there too, so that the plain runs,
      // which see no COMMENT, end at depth 0 as well and declare globals.
      {"--masm: COMMENT blocks left open, TYPEDEF, macros",
       {{"m.asm", "PINT TYPEDEF PTR DWORD\nCOMMENT ~\nHidden STRUCT\nHidden ENDS\n"},
        {"n.asm", "~\nM MACRO\nInMacro STRUCT\nInMacro ENDS\nENDM\ngN PINT 0\n"},
        {"o.asm", "include m.asm\nShown STRUCT\nShown ENDS\ngS Shown <>\n"},
        {"z.asm", "COMMENT ~\nAlsoHidden STRUCT\nAlsoHidden ENDS\n"}},
       0,
       4},
  };
  for (const Case& c : cases) {
    expectAsRead(c.what, c.files, c.missing, c.takenOver,
                 {{"@list.lst"},
                  {"@list.lst", "-v"},
                  {"@list.lst", "--masm"},
                  {"@list.lst", "--format=json"}});
  }
}

// Aliases of the structure `type` that take more than `bytes` bytes of notes.
std::string manyAliases(const std::string& type, size_t bytes) {
  std::string text = type + " STRUCT\n" + type + " ENDS\n";
  for (int k = 0; text.size() <= bytes; ++k)
    text += std::string(900, 'A') + std::to_string(k) + " EQU <" + type + ">\n";
  return text;
}

// Notes given up: those of a file read ahead that outgrow their bound, or that would take the
// run's notes past theirs. Then pass 1 reads the file itself, as it reads every file once the
// notes are given up: of the first list, nothing is taken over (big.inc gives the notes up
// before c.asm comes); of the second, one.inc alone.
TEST(NotesAhead, NotesGivenUpAreNotTakenOver) {
  const std::string uses = "gUnused Last ?\ngUsed Last ?\nmov eax, gUsed\n";
  expectAsRead(
      "a file of more aliases than the notes hold",
      {{"big.inc", manyAliases("PT", kReadingNotesBound) + "Last EQU <PT>\n"}, {"c.asm", uses}}, 0,
      0, {{"@list.lst"}});
  expectAsRead("two files of more aliases together than the notes hold",
               {{"one.inc", manyAliases("PT0", kReadingNotesBound * 2 / 3)},
                {"two.inc", manyAliases("PT1", kReadingNotesBound * 2 / 3) + "Last EQU <PT1>\n"},
                {"c.asm", uses}},
               0, 1, {{"@list.lst"}});
}

}  // namespace
}  // namespace deadsym
