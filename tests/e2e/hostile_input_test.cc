// The real executable where the run's surroundings are hostile: standard output that cannot
// be written, sources that can be read only once or never end, names that reach the same file
// by another spelling, a source that is the run's own output.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

bool underRunner() {
  return !toolUnderTest().runner.empty();
}

// Two items: a global and a label that nothing names.
constexpr char kTwoItems[] = "count dd 0\nStart:\nmov eax, 1\n";

TEST(HostileInput, OutputThatCannotBeWrittenNeverReadsAsSuccess) {
  TempDir dir;
  dir.write("clean.asm", "mov eax, 1\n");
  dir.write("two.asm", kTwoItems);
  const struct {
    const char* script;
  } cases[] = {
      {"exec $DEADSYM clean.asm > /dev/full"},
      {"exec $DEADSYM two.asm > /dev/full"},
      {"exec $DEADSYM -v two.asm > /dev/full"},
      {"exec $DEADSYM clean.asm >&-"},
      {"exec $DEADSYM two.asm >&-"},
  };
  for (const auto& c : cases) {
    const RunResult run = runScript(dir.path(), c.script);
    if (underRunner()) {
      // Wine passes the Windows status on in 8 bits.
      EXPECT_NE(run.status, 0) << c.script;
    } else {
      EXPECT_EQ(run.status, 255) << c.script;
    }
    EXPECT_EQ(run.errors.rfind("deadsym: cannot write to standard output: ", 0), 0u)
        << c.script << ": " << run.errors;
    EXPECT_EQ(countOf(run.errors, "\n"), 1u) << c.script << ": " << run.errors;
  }
}

TEST(HostileInput, SourcesThatCanBeReadOnlyOnce) {
  if (underRunner()) GTEST_SKIP() << "pipes and /dev/stdin are POSIX names";
  TempDir dir;
  dir.write("a.asm", kTwoItems);
  const struct {
    const char* script;
    const char* totalLines;
  } cases[] = {
      {"cat a.asm | exec $DEADSYM /dev/stdin", "\nTotal lines: 3\n"},
      {"mkfifo fifo.asm && (cat a.asm > fifo.asm &) && exec timeout 20 $DEADSYM fifo.asm",
       "\nTotal lines: 3\n"},
      // Named twice, it is read twice from the kept copy, as a regular file would be: each
      // global line now names both globals, and the two labels stay unreferenced.
      {"cat a.asm | exec $DEADSYM /dev/stdin /dev/stdin", "\nTotal lines: 6\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = runScript(dir.path(), c.script);
    EXPECT_EQ(run.status, 2) << c.script << run.output;
    EXPECT_NE(run.output.find(c.totalLines), std::string::npos) << c.script << run.output;
  }
}

TEST(HostileInput, IncludeCyclesWhateverTheSpelling) {
  TempDir dir;
  std::string text;
  std::string name = "x.asm";
  for (int i = 0; i < 8; ++i) {
    name = "./" + name;
    text += "include " + name + "\n";
  }
  dir.write("x.asm", text);
  const RunResult run = runBinary(dir, {"x.asm"});
  EXPECT_EQ(countOf(run.output, " - INCLUDE CYCLE, SKIPPED!"), 8u);
  EXPECT_EQ(countOf(run.output, "\n Processing file: "), 4u);
  EXPECT_EQ(run.status, 0);
}

TEST(HostileInput, TheRunsOwnOutputIsNeverReadAsASource) {
  // Wine hands a Windows program a standard output whose file it cannot identify.
  if (underRunner()) GTEST_SKIP() << "Wine cannot tell which file standard output is";
  TempDir dir;
  dir.write("a.asm", kTwoItems);
  const RunResult run = runScript(dir.path(), "timeout 60 $DEADSYM -v a.asm log.txt > log.txt");
  EXPECT_EQ(run.status, 2);
  const RunResult log = runScript(dir.path(), "cat log.txt");
  EXPECT_EQ(countOf(log.output, "\n Processing file: log.txt - ERROR OPENING!"), 4u);
}

TEST(HostileInput, ABlockedRunHasShownWhichFileBlocks) {
  if (underRunner()) GTEST_SKIP() << "FIFOs are POSIX";
  TempDir dir;
  dir.write("a.asm", kTwoItems);
  // A FIFO that no one ever writes to: opening it waits forever, until the time-out.
  const RunResult run = runScript(
      dir.path(), "mkfifo never.asm && timeout 2 $DEADSYM a.asm never.asm > out.txt; cat out.txt");
  EXPECT_NE(run.output.find("\n ==== Pass 1 of 4\n Processing file: a.asm"
                            "\n Processing file: never.asm"),
            std::string::npos)
      << run.output;
}

// A device that never ends is kept up to a bound and then reported as too large; the run
// goes on and finishes.
TEST(HostileInput, ADeviceThatNeverEndsIsTooLargeToRead) {
  if (underRunner()) GTEST_SKIP() << "/dev/zero is a POSIX name";
  TempDir dir;
  dir.write("a.asm", std::string(kTwoItems) + "include /dev/zero\n");
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--keep=/dev/zero", "--format=gnu", "a.asm"},
       "deadsym: warning: cannot open keep file '/dev/zero': it is larger than 64 MiB and can be "
       "read only once [DS005]\n"},
      {{"--masm", "--format=gnu", "a.asm"},
       "a.asm:4: warning: cannot open include file '/dev/zero': it is larger than 64 MiB and can "
       "be read only once [DS005]\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = runBinary(dir, c.args);
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output << run.errors;
    EXPECT_EQ(run.status, 2) << run.errors;
  }
}

// Under a limit on address space, a run that fits a plain heap finishes (the heap's large steps
// are not taken); memory that runs out ends the run with one line and the status of a run that
// failed, whichever thread runs out.
TEST(HostileInput, RunsUnderAMemoryLimit) {
  if (underRunner()) GTEST_SKIP() << "ulimit is a POSIX shell's";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
  TempDir dir;
  const auto labels = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += "L" + std::to_string(i) + ":\n";
    return text;
  };
  dir.write("few.asm", labels(20000));
  dir.write("many.asm", labels(400000));
  const struct {
    const char* script;
    int status;
    const char* errors;
  } cases[] = {
      {"ulimit -v 49152; exec $DEADSYM few.asm", 253, ""},
      {"ulimit -v 65536; exec $DEADSYM few.asm", 253, ""},
      {"ulimit -v 65536; exec $DEADSYM many.asm", 255, "deadsym: out of memory\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = runScript(dir.path(), c.script);
    EXPECT_EQ(run.errors, c.errors) << c.script;
    EXPECT_EQ(run.status, c.status) << c.script;
  }
}

// Names outside any ANSI code page open from a UTF-8 list (what Notepad writes) and from the
// command line, on Windows through the wide-character calls, and are printed with the bytes
// they were given as: the same output on every system. --masm looks the list's names up as
// include names are, folders listed and all.
TEST(HostileInput, NamesOutsideTheCodePage) {
  TempDir dir;
  const std::string cafe = "caf\xC3\xA9.asm";                // café.asm
  const std::string data = "\xE6\x95\xB0\xE6\x8D\xAE.asm";   // 数据.asm, two CJK characters
  const std::string nested = "d\xC3\xA9p\xC3\xB4t/" + data;  // dépôt/数据.asm
  dir.write(cafe, "Cafe proc\nCafe endp\n");
  dir.write(data, "include " + nested + "\nData:\n");
  dir.write(nested, "gDeep DWORD 0\n");
  dir.write("names.lst", "\xEF\xBB\xBF" + cafe + "\r\n" + data + "\r\n");
  const std::string report = totalAndReport(
      5, {" FILE: " + cafe + " LINE: 1 Proc: Cafe.", " FILE: " + data + " LINE: 2 Label: Data."},
      {" FILE: " + nested + " LINE: 1 VAR (global): gDeep."});
  const std::string passOne =
      processing(cafe) + processing(data) + "\n Including file: " + nested + processing(nested);
  const std::string later = processing(cafe) + processing(data) + processing(nested);
  const std::string expected = banner() + fourPasses({passOne, later, later, later}) + report;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"@names.lst"}, {cafe, data}, {"--masm", "@names.lst"}}) {
    const RunResult run = runBinary(dir, args);
    EXPECT_EQ(run.output, expected) << args[0];
    EXPECT_EQ(run.status, 3) << args[0];
  }
  // A list in the ANSI code page (Windows-1252 here, as under Wine) names café.asm with one
  // byte for the é, and that byte is what is printed. On Linux the name is opened as those
  // bytes; on Windows it is read in the code page.
  const std::string latin = "caf\xE9.asm";
  dir.write(latin, "Latin proc\nLatin endp\n");
  dir.write("ansi.lst", latin + "\r\n");
  dir.write(cafe, "Latin proc\nLatin endp\n");
  const RunResult ansi = runBinary(dir, {"@ansi.lst"});
  EXPECT_EQ(ansi.output, banner() + fourPasses(processing(latin)) +
                             totalAndReport(2, {" FILE: " + latin + " LINE: 1 Proc: Latin."}, {}));
  EXPECT_EQ(ansi.status, 1);
}

// Round four: globs, names files and the server's project file. `Used` is named by the API
// header each case reads; `Dead` by nothing.
constexpr char kUsedAndDead[] = "Used proc\nUsed endp\nDead proc\nDead endp\n";
constexpr char kDeadOnly[] = " FILE: m.asm LINE: 3 Proc: Dead.";

// The text report of a run on m.asm that reports `Dead` alone (the API header was read), or
// both.
bool reportsDeadAlone(const RunResult& run) {
  return run.output.find(kDeadOnly) != std::string::npos &&
         run.output.find(" Proc: Used.") == std::string::npos && run.status == 1;
}

// Two links to '.' in the folder a '**' pattern walks doubled the walk's time at each of its 32
// levels: each folder is walked once, by its identity.
TEST(HostileInput, AGlobWalksAFolderLinkedIntoItselfOnce) {
  TempDir dir;
  dir.write("m.asm", kUsedAndDead);
  dir.write("inc/x.inc", "Used PROTO\n");
  const RunResult run =
      runScript(dir.path(),
                "ln -s . inc/a && ln -s . inc/b && ln -s .. inc/up && exec timeout 60 $DEADSYM "
                "--strict --api='inc/**/*.inc' m.asm");
  EXPECT_TRUE(reportsDeadAlone(run)) << run.output << run.errors;
  EXPECT_EQ(run.errors, "");
}

// A FIFO that a glob matches is passed over (opening it waits for a writer, for ever); named on
// purpose it is read.
TEST(HostileInput, AFifoAGlobMatchesIsPassedOver) {
  if (underRunner()) GTEST_SKIP() << "FIFOs are POSIX";
  TempDir dir;
  dir.write("m.asm", kUsedAndDead);
  dir.write("inc/x.inc", "Used PROTO\n");
  const RunResult run =
      runScript(dir.path(), "mkfifo inc/f.inc && exec timeout 20 $DEADSYM --api='inc/*.inc' m.asm");
  EXPECT_TRUE(reportsDeadAlone(run)) << run.output << run.errors;
}

// A name that a glob matches and that cannot be opened is told on standard error, escaped as the
// line formats escape names: it can start no line ("::error ..." for the Actions runner) and
// forge no location ("m.asm(1): error ..." for an editor's problem matcher).
TEST(HostileInput, NamesOnStandardErrorForgeNoResult) {
  if (underRunner()) GTEST_SKIP() << "names with ':' and line feeds are POSIX";
  TempDir dir;
  dir.write("m.asm", kUsedAndDead);
  const RunResult run =
      runScript(dir.path(),
                "mkdir inc && ln -s nowhere 'inc/m.asm(1): error DS001: forged.inc' && "
                "ln -s nowhere \"$(printf 'inc/x\\n::error file=m.asm,line=1::forged.inc')\" && "
                "ln -s nowhere 'inc/m.asm:1: error: forged.inc' && "
                "exec $DEADSYM --quiet --api='inc/*.inc' m.asm");
  EXPECT_EQ(run.errors,
            "deadsym: warning: cannot open API header 'inc/m.asm\\x281): error DS001: "
            "forged.inc': it does not exist\n"
            "deadsym: warning: cannot open API header 'inc/m.asm\\x3A1: error: forged.inc': it "
            "does not exist\n"
            "deadsym: warning: cannot open API header 'inc/x\\x0A::error "
            "file=m.asm,line=1::forged.inc': it does not exist\n");
}

// A header past MAX_PATH (260 characters) is found by the walk on Windows as anywhere else.
TEST(HostileInput, AGlobFindsAHeaderPastMaxPath) {
  TempDir dir;
  dir.write("m.asm", kUsedAndDead);
  std::string folder = "inc";
  while (folder.size() < 300)
    folder += "/" + std::string(40, 'd');
  dir.write(folder + "/x.inc", "Used PROTO\n");
  const RunResult run = runBinary(dir, {"--strict", "--api=inc/**/*.inc", "m.asm"});
  EXPECT_TRUE(reportsDeadAlone(run)) << run.output << run.errors;
  EXPECT_EQ(run.errors, "");
}

// --exclude takes a folder as .gitignore does ('extern', 'extern/', './extern/**'); a pattern
// that excludes no item is told, as an --api pattern that matches no file is.
TEST(HostileInput, ExcludePatternsNameFoldersAndAreToldWhenTheyExcludeNothing) {
  TempDir dir;
  dir.write("m.asm", "Used proc\nUsed endp\n");
  dir.write("extern/z/e.asm", "Ext proc\nExt endp\n");
  for (const char* pattern : {"extern", "extern/", "./extern/**", "extern/**", "extern\\z\\"}) {
    const RunResult run = runBinary(
        dir, {"--format=gnu", std::string("--exclude=") + pattern, "m.asm", "extern/z/e.asm"});
    EXPECT_EQ(run.output, "m.asm:1: warning: procedure 'Used' is never referenced [DS001]\n")
        << pattern;
    EXPECT_EQ(run.errors, "") << pattern;
  }
  const RunResult run =
      runBinary(dir, {"--format=gnu", "--exclude=extren/", "m.asm", "extern/z/e.asm"});
  EXPECT_EQ(countOf(run.output, "\n"), 2u);
  EXPECT_EQ(run.errors, "deadsym: warning: --exclude pattern 'extren/' excludes no item\n");
}

// Module-definition and API files with lone CRs for line ends, or in UTF-16 without a mark,
// are read as their other forms are: every name counts.
TEST(HostileInput, NamesFilesWithCrLineEndsOrUtf16WithoutAMark) {
  TempDir dir;
  dir.write("m.asm", "A proc\nA endp\nB proc\nB endp\nDead proc\nDead endp\n");
  const auto utf16 = [](std::string_view text) {
    std::string wide;
    for (const char c : text) {
      wide += c;
      wide += '\0';
    }
    return wide;
  };
  const struct {
    const char* what;
    std::string name;
    std::string text;
  } cases[] = {
      {"a .def file, CR", "m.def", "LIBRARY m\rEXPORTS\rA\rB\r"},
      {"a .def file, UTF-16", "m.def", utf16("LIBRARY m\r\nEXPORTS\r\nA\r\nB\r\n")},
      {"an API file, CR", "m.inc", "A PROTO\rB PROTO\r"},
      {"an API file, UTF-16", "m.inc", utf16("A PROTO\r\nEXTERNDEF B:NEAR\r\n")},
  };
  for (const auto& c : cases) {
    dir.write(c.name, c.text);
    const std::string flag = c.name == "m.def" ? "--exports=" : "--api=";
    const RunResult run = runBinary(dir, {"--format=gnu", flag + c.name, "m.asm"});
    EXPECT_EQ(run.output, "m.asm:5: warning: procedure 'Dead' is never referenced [DS001]\n")
        << c.what;
    EXPECT_EQ(run.errors, "") << c.what;
  }
}

// The server's project file: a FIFO is refused with a message (opening it would wait, and the
// server never exit), and one whose --api glob walks folders linked into themselves publishes.
TEST(HostileInput, TheServersProjectFile) {
  if (underRunner()) GTEST_SKIP() << "FIFOs are POSIX; the server's transcript is a shell's";
  TempDir dir;
  dir.write("m.asm", kUsedAndDead);
  dir.write("inc/x.inc", "Used PROTO\n");
  // initialize, initialized; a pause for the run; shutdown, exit.
  const std::string session =
      "frame() { printf 'Content-Length: %d\\r\\n\\r\\n%s' \"${#1}\" \"$1\"; }; "
      "{ frame '{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"rootUri\":"
      "\"file://'\"$PWD\"'\"}}'; frame '{\"jsonrpc\":\"2.0\",\"method\":\"initialized\"}'; "
      "sleep 2; frame '{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\"}'; "
      "frame '{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}'; } | timeout 20 $DEADSYM --lsp";
  const RunResult fifo = runScript(dir.path(), "mkfifo .deadsym && " + session);
  EXPECT_EQ(fifo.status, 0) << fifo.output << fifo.errors;
  EXPECT_NE(fifo.output.find("it is a FIFO"), std::string::npos) << fifo.output;
  const RunResult linked =
      runScript(dir.path(),
                "rm .deadsym && printf -- '--api=inc/**/*.inc\\nm.asm\\n' > .deadsym && "
                "ln -s . inc/a && ln -s . inc/b && " +
                    session);
  EXPECT_EQ(linked.status, 0) << linked.output << linked.errors;
  EXPECT_NE(linked.output.find("procedure 'Dead' is never referenced"), std::string::npos)
      << linked.output;
  EXPECT_EQ(linked.output.find("procedure 'Used' is never referenced"), std::string::npos)
      << linked.output;
  // Without a project file, every .asm under the folder is read, but a FIFO.
  const RunResult walked = runScript(dir.path(), "rm .deadsym && mkfifo f.asm && " + session);
  EXPECT_EQ(walked.status, 0) << walked.output << walked.errors;
  EXPECT_NE(walked.output.find("procedure 'Used' is never referenced"), std::string::npos)
      << walked.output;
}

// Keep entries of one name, or one line, in many modules that each declare it are matched by
// the file's last part too (they took time in the square of the modules): each keeps its own
// module's item and no other.
TEST(HostileInput, KeepEntriesOfOneNameInManyModules) {
  TempDir dir;
  std::string list;
  std::string keep;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "m" + std::to_string(i) + ".asm";
    dir.write("sub/" + name, "Init proc\nInit endp\nDone:\n");
    list += "sub/" + name + "\n";
    // The even modules' Init by name, the odd ones' by line; m39 is named twice, m41 by none.
    keep += name + (i % 2 == 0 ? ":Init\n" : ":1\n");
  }
  keep += "m39.asm:Init\nm41.asm:Init\nsub/m3.asm:3\n";
  dir.write("all.lst", list);
  dir.write("keep.txt", keep);
  const RunResult run = runBinary(dir, {"--format=gnu", "--keep=keep.txt", "@all.lst"});
  EXPECT_EQ(countOf(run.output, "procedure 'Init'"), 0u) << run.output;
  EXPECT_EQ(countOf(run.output, "label 'Done'"), 39u) << run.output;
  EXPECT_EQ(countOf(run.output, "suppression"), 1u) << run.output;
  EXPECT_NE(run.output.find("keep.txt:42: warning: suppression 'm41.asm:Init' matches nothing"),
            std::string::npos)
      << run.output;
}

// --each=file over headers that include each other in pairs (and a ring of three): the first of
// each ring is a program, read with the others of its ring.
TEST(HostileInput, EachOverHeadersThatIncludeEachOther) {
  TempDir dir;
  std::string list;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "h" + std::to_string(i) + ".inc";
    dir.write(name,
              "include h" + std::to_string(i ^ 1) + ".inc\nG" + std::to_string(i) + " dd 0\n");
    list += name + "\n";
  }
  dir.write("r0.inc", "include r1.inc\nR0 dd 0\n");
  dir.write("r1.inc", "include r2.inc\nR1 dd 0\n");
  dir.write("r2.inc", "include r0.inc\nR2 dd 0\n");
  list += "r1.inc\nr0.inc\nr2.inc\n";
  dir.write("all.lst", list);
  const RunResult run = runBinary(dir, {"--each=file", "@all.lst"});
  EXPECT_EQ(countOf(run.output, "\n ==== Program "), 4u) << run.output;
  for (const char* program : {"Program 1 of 4: h0.inc", "Program 2 of 4: h2.inc",
                              "Program 3 of 4: h4.inc", "Program 4 of 4: r1.inc"}) {
    EXPECT_NE(run.output.find(program), std::string::npos) << program << run.output;
  }
  EXPECT_EQ(run.status, 9) << run.output;
}

}  // namespace
}  // namespace deadsym
