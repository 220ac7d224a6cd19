#include "driver/run.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/reading_notes.h"
#include "driver/run_record.h"
#include "driver/two_threads.h"
#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

TEST(Run, VerboseSwitchLooksOnlyAtTheSecondCharacter) {
  TempDir dir;
  dir.write("a.asm", "Foo:\n");
  for (const char* flag : {"-v", "-V", "-vxyz", "-Verbose"}) {
    const RunResult run = runInProcess(dir, {"a.asm", flag});
    EXPECT_NE(run.output.find("\n Found label: Foo"), std::string::npos) << flag;
    EXPECT_EQ(run.status, 1);
  }
}

TEST(Run, IncludedFilesAreReadInPassOneAfterEveryEarlierName) {
  TempDir dir;
  dir.write("a.asm", "include c.inc\nx DWORD 0\n");
  dir.write("b.asm", "mov eax, x\n");
  dir.write("c.inc", "\n\n\n");
  const RunResult run = runInProcess(dir, {"a.asm", "b.asm"});
  EXPECT_EQ(run.output,
            banner() +
                fourPasses({processing("a.asm") + "\n Including file: c.inc" + processing("b.asm") +
                                processing("c.inc"),
                            processing("a.asm") + processing("b.asm") + processing("c.inc"),
                            processing("a.asm") + processing("b.asm") + processing("c.inc"),
                            processing("a.asm") + processing("b.asm") + processing("c.inc")}) +
                totalAndReport(6, {}, {}));
  EXPECT_EQ(run.status, 0);
}

// UTF-16 as Windows tools write it: a mark, then two bytes a character, little end first.
std::string utf16(const std::string& ascii) {
  std::string wide = "\xFF\xFE";
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// A UTF-8 mark is no part of a name or a line in any file; a list in UTF-16 is decoded; a
// source in UTF-16 is read as bytes by the plain run, and refused, with the reason, by a run
// with a switch of ours. So is a folder.
TEST(Run, ByteOrderMarksUtf16AndFolders) {
  MemoryFileSystem files;
  files.add("bom.lst", "\xEF\xBB\xBFmain.asm\r\n");
  files.add("wide.lst", utf16("main.asm\r\n"));
  files.add("types.txt", "\xEF\xBB\xBFHANDLE\r\n");
  files.add("main.asm", "\xEF\xBB\xBFinclude inc.inc\r\ncall Used\r\nh HANDLE 0\r\n");
  files.add("inc.inc", "Used proc\nUsed endp\nUnused proc\nUnused endp\n");
  files.add("wide.asm", utf16("Lost proc\r\nLost endp\r\n"));
  files.add("dir/a.asm", "");
  for (const char* list : {"@bom.lst", "@wide.lst"}) {
    const RunResult run = runInMemory(files, {list, "!types.txt"});
    EXPECT_NE(run.output.find("\n Including file: inc.inc"), std::string::npos) << list;
    EXPECT_NE(run.output.find("Proc: Unused."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("VAR (global): h."), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 2) << list;
  }
  EXPECT_EQ(runInMemory(files, {"wide.asm", "dir"}).status, 0);
  const RunResult strict = runInMemory(files, {"--strict", "main.asm", "wide.asm", "dir"});
  EXPECT_NE(strict.output.find(processing("wide.asm") +
                               " - ERROR OPENING! (it is UTF-16 text; save it as UTF-8)"),
            std::string::npos)
      << strict.output;
  EXPECT_NE(strict.output.find("\n FILE: wide.asm: it is UTF-16 text; save it as UTF-8"
                               "\n FILE: dir: it is a folder"),
            std::string::npos)
      << strict.output;
  EXPECT_EQ(strict.status, 1);
  const RunResult gnu = runInMemory(files, {"--format=gnu", "main.asm", "wide.asm"});
  EXPECT_NE(gnu.output.find("deadsym: warning: cannot open source file 'wide.asm': it is UTF-16 "
                            "text; save it as UTF-8 [DS005]"),
            std::string::npos)
      << gnu.output;
}

// A folder named like an include is no include: the search goes on to the next place, with
// the case of the name as written or not.
// Hundreds of names no file answers to, each listed twice: every entry prints its error in
// every pass, with its reason, and the report names each file once, in the order first met.
TEST(Run, UnreadableSourcesAreNotedOnceHoweverOftenListed) {
  MemoryFileSystem files;
  files.add("a.asm", "include gone7.asm\nP proc\nP endp\n");
  constexpr int kNames = 300;
  std::string list = "a.asm\n";
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < kNames; ++k)
      list += "gone" + std::to_string(k) + ".asm\n";
  }
  files.add("gone.lst", list);
  const RunResult run = runInMemory(files, {"--strict", "@gone.lst"});
  size_t errors = 0;
  for (size_t at = run.output.find(" - ERROR OPENING! ("); at != std::string::npos;
       at = run.output.find(" - ERROR OPENING! (", at + 1)) {
    ++errors;
  }
  // Pass 1 meets the include after the list's names.
  EXPECT_EQ(errors, 4 * (2 * kNames + 1));
  const size_t report = run.output.find("FILES THAT COULD NOT BE READ");
  ASSERT_NE(report, std::string::npos);
  std::vector<std::string> named;
  for (size_t at = run.output.find(" FILE: ", report); at != std::string::npos;
       at = run.output.find(" FILE: ", at + 1)) {
    const size_t end = run.output.find(".asm", at);
    named.push_back(run.output.substr(at + 7, end + 4 - (at + 7)));
  }
  ASSERT_EQ(named.size(), size_t{kNames});
  for (int k = 0; k < kNames; ++k)
    EXPECT_EQ(named[k], "gone" + std::to_string(k) + ".asm");
  EXPECT_EQ(run.status, 1);  // P
}

TEST(Run, IncludeSearchPassesFoldersBy) {
  TempDir dir;
  dir.write("main.asm", "include x.inc\ninclude y.inc\n");
  dir.write("x.inc/notes.txt", "");
  dir.write("Y.INC/notes.txt", "");
  dir.write("inc/x.inc", "X proc\nX endp\n");
  dir.write("inc/Y.Inc", "Y proc\nY endp\n");
  const RunResult run = runInProcess(dir, {"--masm", "--include-dir=inc", "main.asm"});
  EXPECT_NE(run.output.find("FILE: inc/x.inc LINE: 1 Proc: X."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("FILE: inc/Y.Inc LINE: 1 Proc: Y."), std::string::npos) << run.output;
  EXPECT_EQ(run.status, 2);
}

TEST(Run, RunsLeaveNoDatatypesBehind) {
  TempDir dir;
  dir.write("a.asm", "P STRUCT\nP ENDS\nv P <>\n");
  dir.write("b.asm", "v P <>\n");
  EXPECT_EQ(runInProcess(dir, {"a.asm"}).status, 1);
  EXPECT_EQ(runInProcess(dir, {"b.asm"}).status, 0);
}

// Pass 2 acts on what pass 1 noted instead of reading the files again, and pass 1 repeats what
// it noted of a file for a later reading of it: whatever the files, the output must be that of
// reading them.
TEST(Run, NotesOfPassOnePrintAndLearnWhatReadingTheFilesWould) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    int64_t passOneRepeats;  // readings of pass 1 done from the notes of an earlier one
  };
  const Case cases[] = {
      {"aliases of aliases across files, before and after the structure they name",
       {{"a.asm", "A1 EQU <B1>\nPT STRUCT\nx DWORD ?\nPT ENDS\nB1 = PT\nC1 equ B1\n"},
        {"b.asm", "D1 EQU C1\nv1 A1 ?\nv2 D1 ?\nv3 C1 <>\nmov eax, v3\n"}},
       {"-v", "a.asm", "b.asm"},
       0},
      {"a structure left open: pass 3 finds no global",
       {{"a.asm", "S STRUCT\nx DWORD ?\n"}, {"b.asm", "v DWORD ?\nLbl:\n"}},
       {"-v", "a.asm", "b.asm"},
       0},
      {"ends at depth 0 that count once the depth is above 0",
       {{"a.asm", "_DATA ENDS\nS STRUCT\nS ENDS\nT UNION\n_TEXT ends\n"},
        {"b.asm", "_DATA ENDS\nstruct\ng DWORD 0\nSTRUC\n"}},
       {"-v", "a.asm", "b.asm", "a.asm"},
       1},
      {"files that cannot be opened, an include and a file named twice",
       {{"a.asm", "include c.inc\ninclude gone.inc\nX equ <DWORD>\n"}, {"c.inc", "Y = X\ny Y 1\n"}},
       {"-v", "a.asm", "missing.asm", "a.asm", ""},
       2},
      {"an include every module names, which includes itself, a file that includes a module, "
       "and a structure it leaves open",
       {{"m1.asm", "include inc/s.inc\nmov eax, v\n"},
        {"m2.asm", "include inc/s.inc\n"},
        {"inc/s.inc",
         "include inc/s.inc\ninclude sub.inc\nPT STRUCT\nx DWORD ?\nPT ENDS\nP2 EQU PT\n"
         "v P2 ?\nS2 STRUCT\n"},
        {"sub.inc", "include m1.asm\nw PT ?\nPT ENDS\nLbl:\n"}},
       {"-v", "m1.asm", "m2.asm", "m1.asm"},
       6},
      {"an include whose alias names a type that a file between its readings defines",
       {{"inc.inc", "X1 EQU <Y>\nX2 EQU <X1>\n"},
        {"b.asm", "Y EQU <DWORD>\n"},
        {"c.asm", "v X2 ?\n"}},
       {"inc.inc", "inc.inc", "b.asm", "inc.inc", "inc.inc", "c.asm"},
       3},
      {"the same under --masm, with TYPEDEF and TEXTEQU",
       {{"a.asm", "include c.inc\ninclude gone.inc\nX equ <DWORD>\nPX TYPEDEF PTR X\n"},
        {"c.inc", "Y TEXTEQU <X>\ny Y 1\nz PX 0\nCOMMENT !\nQ equ <DWORD>\n!\nq Q 0\n"}},
       {"--masm", "-v", "a.asm", "missing.asm", "a.asm"},
       0},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    for (const auto& [name, text] : c.files)
      files.add(name, text);
    // Plain runs pass by alias lines that would learn nothing; verbose ones print them.
    for (const bool verbose : {false, true}) {
      std::vector<std::string> args;
      for (const std::string& arg : c.args) {
        if (arg != "-v") args.push_back(arg);
      }
      if (verbose) args.push_back("-v");
      const RunResult noted = runInMemory(files, args);
      const RunResult read = runInMemory(files, args, {.testEveryRecord = true});
      EXPECT_EQ(noted.output, read.output) << c.what << (verbose ? " -v" : "");
      EXPECT_EQ(noted.status, read.status) << c.what << (verbose ? " -v" : "");
      EXPECT_TRUE(noted.stats.passTwoReplayed) << c.what;
      EXPECT_EQ(noted.stats.passOneRepeats, c.passOneRepeats) << c.what << (verbose ? " -v" : "");
    }
  }
  MemoryFileSystem files;
  for (const auto& [name, text] : cases[1].files)
    files.add(name, text);
  const std::string output = runInMemory(files, cases[1].args).output;
  EXPECT_EQ(output.find("global variable"), std::string::npos);
  EXPECT_NE(output.find("Found label: Lbl"), std::string::npos);
}

// Passes 3 and 4 read an include that every module names once, and repeat what that reading
// declared and counted for the later readings that start where it started. Whatever the
// files, the output must be that of reading them.
TEST(Run, RepeatedReadingsOfAnIncludeDeclareAndCountWhatReadingThemWould) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // list.lst among them
    int64_t passThreeRepeats;  // readings whose records pass 3 repeats
    int64_t passFourRepeats;   // readings whose counts pass 4 repeats
  };
  const Case cases[] = {
      // Each reading declares 'spare' again, and each adds a reference to all of them: none is
      // left with its own declaring line alone, so none is reported.
      {"procedures, labels, globals and locals, named under two spellings",
       {{"inc/shared.inc",
         "Shared PROC\nLOCAL a:DWORD, b:DWORD\nmov a, 1\nret\nShared ENDP\ncount DWORD 0\n"
         "Lbl: jmp Lbl\nmov eax, Used\ncall Helper\nLbl2:\nspare DWORD 0\n"},
        {"a.asm", "include inc/shared.inc\nUsed DWORD 0\nHelper PROC\nHelper ENDP\n"},
        {"b.asm", "include inc/shared.inc\nmov eax, count\ninclude inc/../inc/shared.inc\n"},
        {"list.lst", "a.asm\nb.asm\ninc/shared.inc\nb.asm\n"}},
       4,
       6},
      {"an include that starts inside a procedure for some modules, and leaves one open",
       {{"inc/shared.inc",
         "LOCAL early:DWORD\nmov eax, early\nQ PROC\nLOCAL q:DWORD\nQ ENDP\nR PROC\n"
         "LOCAL r:DWORD\n"},
        {"a.asm", "include inc/shared.inc\nP PROC\nLOCAL p:DWORD\nmov p, 0\nP ENDP\nL:\n"},
        {"b.asm", "include inc/shared.inc\nR ENDP\nmov eax, r\nS PROC\n"},
        {"list.lst", "a.asm\nb.asm\ninc/shared.inc\nb.asm\n"}},
       0,
       4},
      // The second reading of s.inc repeats the first, and must leave pass 3 inside X, as
      // z.inc shows; the third starts inside a procedure, and must be read.
      {"readings that start and end inside a procedure or not",
       {{"inc/s.inc", "LOCAL early:DWORD\nX PROC\nX ENDP\nY:\n"},
        {"a.asm", "A PROC\nA ENDP\n"},
        {"z.inc", "LOCAL zz:DWORD\nZ ENDP\n"},
        {"y.asm", "A PROC\n"},
        {"list.lst", "a.asm\ninc/s.inc\na.asm\ninc/s.inc\nz.inc\ny.asm\ninc/s.inc\n"}},
       1,
       3},
      // The locals of SendString stay open ('endp' is not seen in a line that holds ENDS). The
      // second reading of use.inc must be read: b.asm declared another local since the first.
      {"readings inside a procedure whose locals stay open",
       {{"inc/use.inc", "mov eax, hA\nmov eax, hC\ngUse DWORD 0\nUseLbl:\n"},
        {"a.asm", "SendString PROC\nLOCAL hA:DWORD, hB:DWORD\nSendString endp\n"},
        {"b.asm", "LOCAL hC:DWORD\n"},
        {"z.asm", "Z ENDP\n"},
        {"list.lst", "a.asm\ninc/use.inc\ninc/use.inc\nb.asm\ninc/use.inc\ninc/use.inc\nz.asm\n"}},
       2,
       3},
      // The second reading of open.inc repeats the first, and must leave the structure open:
      // then d.asm declares no global.
      {"readings that leave a structure open",
       {{"inc/open.inc", "PT STRUCT\nx DWORD ?\n"},
        {"c.asm", "PT ENDS\n"},
        {"d.asm", "g DWORD 0\n"},
        {"e.asm", "PT ENDS\n"},
        {"list.lst", "inc/open.inc\nc.asm\ninc/open.inc\nd.asm\ne.asm\n"}},
       1,
       1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    for (const auto& [name, text] : c.files)
      files.add(name, text);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"@list.lst"}, {"@list.lst", "--format=json"}}) {
      const RunResult read = runInMemory(files, args, {.testEveryRecord = true});
      // Short lists are tested record by record, longer ones through their indexes: both.
      for (const size_t smallList : {size_t{8}, size_t{0}}) {
        const RunResult repeated = runInMemory(files, args, {.smallList = smallList});
        EXPECT_EQ(repeated.output, read.output)
            << c.what << ", " << args.size() << ", " << smallList;
        EXPECT_EQ(repeated.status, read.status)
            << c.what << ", " << args.size() << ", " << smallList;
        EXPECT_EQ(repeated.stats.passThreeRepeats, c.passThreeRepeats) << c.what;
        EXPECT_EQ(repeated.stats.passFourRepeats, c.passFourRepeats) << c.what;
      }
    }
  }
}

// Notes too large to keep are given up: pass 2 then reads every file, and pass 1 repeats no
// reading.
TEST(Run, FilesOfMoreAliasesThanTheNotesHoldAreReadAgain) {
  std::string aliases = "PT STRUCT\nPT ENDS\n";
  for (int k = 0; aliases.size() <= kReadingNotesBound; ++k)
    aliases += std::string(900, 'A') + std::to_string(k) + " EQU <PT>\n";
  aliases += "Last EQU <PT>\n";
  MemoryFileSystem files;
  files.add("types.inc", aliases);
  files.add("a.asm", "include types.inc\ngUnused Last ?\ngUsed Last ?\nmov eax, gUsed\n");
  files.add("b.asm", "include types.inc\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.asm", "b.asm"}, {"a.asm", "b.asm", "--format=json"}}) {
    const RunResult read = runInMemory(files, args, {.testEveryRecord = true});
    const RunResult noted = runInMemory(files, args);
    EXPECT_EQ(noted.output, read.output);
    EXPECT_EQ(noted.status, 1);
    EXPECT_FALSE(noted.stats.passTwoReplayed);
    EXPECT_EQ(noted.stats.passOneRepeats, 0);
  }
}

// Counts the files opened (on whichever thread: a run's helper opens files too).
class CountingFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string& name) override {
    ++opened;
    return files.open(name);
  }
  std::optional<FileIdentity> identify(const std::string& name) override {
    return files.identify(name);
  }
  std::vector<std::string> list(const std::string& dir) override { return files.list(dir); }

  MemoryFileSystem files;
  std::atomic<int> opened{0};
};

// Every opening of inc.inc finds another text, as if the file were written between readings:
// no reading may then stand for another.
class ChangingFileSystem : public CountingFileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string& name) override {
    if (name == "inc.inc") files.add(name, "mov eax, G" + std::to_string(++changes) + "\n");
    return CountingFileSystem::open(name);
  }

  int changes = 0;
};

TEST(Run, AFileChangedBetweenReadingsIsReadAgain) {
  std::string globals;
  for (int k = 1; k <= 12; ++k)
    globals += "G" + std::to_string(k) + " DWORD 0\n";
  for (const bool readEveryPass : {false, true}) {
    ChangingFileSystem changing;
    changing.files.add("a.asm", globals);
    changing.files.add("m.asm", "include inc.inc\n");
    RunOptions options;
    options.files = &changing;
    options.readEveryPass = readEveryPass;
    std::string output;
    Output out(&output);
    const std::vector<const char*> argv{"deadsym", "a.asm", "m.asm", "m.asm", "m.asm"};
    // Three readings of inc.inc in pass 4, each naming one more global.
    EXPECT_EQ(runDeadsym(static_cast<int>(argv.size()), argv.data(), out, options), 12 - 3)
        << output;
  }
}

// A run told to stop reads no further file: none when told before it begins, and the more
// files the later it is told, on one thread or two, flat or under --each, with its records
// handed back as the language server takes them. Never told, it reads what a run without the
// question reads.
TEST(Run, AStoppedRunReadsNoFurther) {
  for (const std::vector<const char*>& switches :
       {std::vector<const char*>{"--quiet"}, {"--quiet", "--masm"}, {"--quiet", "--each=file"}}) {
    for (const size_t twoThreadLines : {size_t{0}, kTwoThreadLines}) {
      int before = -1;
      for (const int asks : {0, 1, 3, 8, 1000}) {
        CountingFileSystem counting;
        std::vector<const char*> argv{"deadsym"};
        argv.insert(argv.end(), switches.begin(), switches.end());
        std::vector<std::string> names;
        for (int k = 0; k < 6; ++k)
          names.push_back("m" + std::to_string(k) + ".asm");
        for (const std::string& name : names) {
          counting.files.add(name, "g" + name.substr(0, 2) + " DWORD 0\nP" + name.substr(0, 2) +
                                       " PROC\nLOCAL x:DWORD\nmov eax, x\nP" + name.substr(0, 2) +
                                       " ENDP\n");
          argv.push_back(name.c_str());
        }
        RunRecord record;
        RunOptions options;
        options.files = &counting;
        options.twoThreadLines = twoThreadLines;
        options.record = &record;
        int asked = 0;
        options.stop = [&] { return ++asked > asks; };
        Output nowhere;
        runDeadsym(static_cast<int>(argv.size()), argv.data(), nowhere, options);
        if (asks == 0) {
          EXPECT_EQ(counting.opened, 0) << switches.back();
        }
        EXPECT_GE(counting.opened, before) << switches.back() << " " << asks;
        before = counting.opened;
      }
      // Never told: every file read in every pass that reads it.
      CountingFileSystem whole;
      std::vector<const char*> argv{"deadsym"};
      argv.insert(argv.end(), switches.begin(), switches.end());
      const std::string name = "m.asm";
      whole.files.add(name, "P PROC\nP ENDP\n");
      argv.push_back(name.c_str());
      RunOptions options;
      options.files = &whole;
      options.stop = [] { return false; };
      Output nowhere;
      EXPECT_EQ(runDeadsym(static_cast<int>(argv.size()), argv.data(), nowhere, options), 1);
    }
  }
}

}  // namespace
}  // namespace deadsym
