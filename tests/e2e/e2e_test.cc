// The real executable on fixture files: whole output and exit status.
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

const char kSample[] =
    "; sample\n"
    ".386\n"
    ".model flat, stdcall\n"
    "\n"
    "POINT struct\n"
    "  x DWORD ?\n"
    "  y DWORD ?\n"
    "POINT ends\n"
    "\n"
    "HANDLE equ <DWORD>\n"
    "\n"
    ".data\n"
    "count   DWORD 0\n"
    "spare  DWORD 0\n"
    "pt      POINT <>\n"
    "hMain   HANDLE 0\n"
    "\n"
    ".code\n"
    "Worker proc\n"
    "  LOCAL a:DWORD, b:DWORD\n"
    "  mov a, 1\n"
    "  ret\n"
    "Worker endp\n"
    "\n"
    "start:\n"
    "  call Worker\n"
    "  mov eax, count\n"
    "  jmp done\n"
    "skip:\n"
    "done:\n"
    "  ret\n"
    "end start\n";

const std::vector<std::string> kSampleLabels = {"FILE: a.asm LINE: 29 Label: skip."};
const std::vector<std::string> kSampleVariables = {
    " FILE: a.asm LINE: 14 VAR (global): spare.", " FILE: a.asm LINE: 15 VAR (global): pt.",
    " FILE: a.asm LINE: 16 VAR (global): hMain.",
    " FILE: a.asm LINE: 20 VAR (local): b PROC: Worker."};

// The status equals the number of reported items: 1 label plus 4 variables gives 5. Later tests
// hold the same rule, e.g. two Proc lines give 2.
TEST(EndToEnd, SampleProject) {
  TempDir dir;
  dir.write("a.asm", kSample);
  const RunResult run = runBinary(dir, {"a.asm"});
  // Each of the four passes prints the same processing line without -v. The total of 32 is the
  // sample's line count.
  EXPECT_EQ(run.output, banner() + fourPasses(processing("a.asm")) +
                            totalAndReport(32, {" " + kSampleLabels[0]}, kSampleVariables));
  EXPECT_EQ(run.status, 5);
}

TEST(EndToEnd, SampleProjectVerbose) {
  TempDir dir;
  dir.write("a.asm", kSample);
  const RunResult run = runBinary(dir, {"-v", "a.asm"});
  const std::string file = processing("a.asm");
  EXPECT_EQ(run.output, banner() +
                            fourPasses({
                                file + "\n Adding datatype: POINT at line 5",
                                file + "\n Found EQU'd datatype: HANDLE = DWORD",
                                file + "\n Found global variable: count at line 13"
                                       "\n Found global variable: spare at line 14"
                                       "\n Found global variable: pt at line 15"
                                       "\n Found global variable: hMain at line 16"
                                       "\n Found/Entering procedure: Worker"
                                       "\n Found local variable: a at line 20."
                                       "\n Found local variable: b at line 20."
                                       "\n Local variable referenced: a"
                                       "\n Found label: start"
                                       "\n Found label: skip"
                                       "\n Found label: done",
                                file + "\n Variable referenced: count"
                                       "\n Variable referenced: spare"
                                       "\n Variable referenced: pt"
                                       "\n Variable referenced: hMain"
                                       "\n Procedure referenced: Worker at line 26"
                                       "\n Variable referenced: count"
                                       "\n Label referenced: done at line 28"
                                       "\n Label referenced: start at line 32",
                            }) +
                            totalAndReport(32, {" " + kSampleLabels[0]}, kSampleVariables));
  // -v changes only the progress text, so the status is the same 5 as the plain run.
  EXPECT_EQ(run.status, 5);
}

// Command lines that leave nothing to read. An empty command line prints the usage text and 255.
// Every other row ends in "No files to process!" and 254, after the messages for its bad switch or
// unreadable file.
TEST(EndToEnd, CommandLineWithoutSources) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string afterBanner;
    int status;
  } cases[] = {
      {{},
       "\n Give it the assembly source files of a project; it lists what nothing references.\n"
       "\nUSAGE: deadsym [-v] [@listfile] [!datatypefile] file.asm ...\n"
       "  -v             print every declaration and reference found\n"
       "  @listfile      read source file names from listfile, one per line\n"
       "  !datatypefile  read datatype names from datatypefile, one per line\n"
       "  --help         every other switch, the output formats and the exit status\n",
       255},
      {{"-v"}, "\n No files to process!", 254},
      {{"-"}, "\n Unrecognized switch: -\n No files to process!", 254},
      {{"-x", "-Verbose"}, "\n Unrecognized switch: -x\n No files to process!", 254},
      {{"@missing.lst"}, "\nError opening list: missing.lst\n No files to process!", 254},
      {{"!missing.txt"},
       "\n Error loading datatypes from file: !missing.txt\n No files to process!",
       254},
  };
  // Each row runs in the same empty folder. Only standard output is compared, starting right after
  // the banner.
  for (const auto& c : cases) {
    const RunResult run = runBinary(dir, c.args);
    EXPECT_EQ(run.output, banner() + c.afterBanner);
    EXPECT_EQ(run.status, c.status);
  }
}

// A "--" switch or value that is not known analyses nothing: one line on standard error and
// the status of a command line that names nothing to analyse, whatever else the line holds.
TEST(EndToEnd, MistakesInLongSwitchesAreLoud) {
  // a.asm and project.lst are readable, so each failure below comes from the bad switch alone. It
  // does not matter whether the switch comes before or after a file, or next to --help and
  // --version.
  TempDir dir;
  dir.write("a.asm", "x dd 0\n");
  dir.write("project.lst", "a.asm\n");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--format=gnu", "--stirct", "@project.lst"},
       "unknown switch '--stirct' (did you mean '--strict'?)"},
      {{"--quiet", "a.asm", "--Strict"}, "unknown switch '--Strict' (did you mean '--strict'?)"},
      {{"--inc=x", "a.asm"}, "unknown switch '--inc' (did you mean '--include-dir'?)"},
      {{"--colour", "a.asm"}, "unknown switch '--colour'"},
      {{"--format=sarf", "a.asm"}, "unknown format 'sarf' (did you mean 'sarif'?)"},
      {{"--format", "xml", "a.asm"},
       "unknown format 'xml' (one of text, msvc, gnu, json, sarif, github)"},
      {{"a.asm", "--keep"}, "switch '--keep' needs a value: --keep=FILE or --keep FILE"},
      {{"--masm=on", "a.asm"}, "switch '--masm' takes no value"},
      {{"--each=folders", "a.asm"},
       "unknown way to split into programs 'folders' (did you mean 'folder'?)"},
      {{"--each=", "a.asm"}, "unknown way to split into programs '' (one of folder, list, file)"},
      {{"--help", "--version", "--hlep"}, "unknown switch '--hlep' (did you mean '--help'?)"},
  };
  for (const auto& c : cases) {
    const RunResult run = runBinary(dir, c.args);
    // The first argument labels each failure, because the rows differ in it.
    EXPECT_EQ(run.errors, "deadsym: error: " + c.error + "\n") << c.args[0];
    EXPECT_EQ(run.output, "") << c.args[0];
    EXPECT_EQ(run.status, 254) << c.args[0];
  }
  // Single-dash switches, "--" alone among them, are reported and ignored as they always were.
  const RunResult plain = runBinary(dir, {"-stirct", "--", "a.asm"});
  // A single-dash switch the tool does not know, and a bare "--", each print one line after the
  // banner. The run then goes on: a.asm has 1 line, and x is never read, so the status is 1.
  EXPECT_EQ(plain.output, banner() + "\n Unrecognized switch: -stirct\n Unrecognized switch: --" +
                              fourPasses(processing("a.asm")) +
                              totalAndReport(1, {}, {" FILE: a.asm LINE: 1 VAR (global): x."}));
  EXPECT_EQ(plain.errors, "");
  EXPECT_EQ(plain.status, 1);
}

// Under every switch of ours, a source, list or datatype file that cannot be read is a line on
// standard error, and so is a run left with nothing to read: --quiet and the formats of other
// tools print no progress that would tell it. Where no progress is printed, a single-dash
// switch that is not known is told there too, and -h or -? everywhere. A run without such a
// switch writes nothing there.
TEST(EndToEnd, InputsThatCannotBeReadAreToldOnStandardError) {
  TempDir dir;
  dir.write("a.asm", "x dd 0\nmov eax, x\n");
  // Saved as UTF-16 without a byte-order mark: under a switch of ours it is no source either.
  dir.write("wide.asm", std::string("m\0o\0v\0 \0e\0a\0x\0,\0 \0x\0\r\0\n\0", 24));
  // wide.asm is written with an explicit length of 24 bytes. Without it, the literal would stop at
  // its first NUL byte.
  const std::string wide =
      "deadsym: error: cannot open source file 'wide.asm': it looks like UTF-16 text without a "
      "byte-order mark (NUL bytes between ASCII); save it as UTF-8\n";
  const std::string missingSource =
      "deadsym: warning: cannot open source file 'nosuch.asm': it does not exist\n";
  const std::string missingList =
      "deadsym: warning: cannot open list file 'nosuch.lst': it does not exist\n"
      "deadsym: error: no source file to read\n";
  const std::string missingTypes =
      "deadsym: warning: cannot open datatype file 'nosuch.types': it does not exist\n";
  const std::string ignored = "deadsym: warning: unrecognized switch '-strict' ignored\n";
  const std::string noneRead = "deadsym: error: no source file could be read\n";
  // Each row is run under seven switches. errors holds the expected standard error where no
  // progress is printed, and errorsWithProgress holds it under --masm.
  const struct {
    std::vector<std::string> args;  // after the switch of the row
    std::string errors;             // where no progress is printed
    std::string errorsWithProgress;
    int status;
  } cases[] = {
      {{"nosuch.asm", "a.asm"}, missingSource, missingSource, 0},
      {{"@nosuch.lst"}, missingList, missingList, 254},
      {{"!nosuch.types", "a.asm"}, missingTypes, missingTypes, 0},
      {{"-strict", "a.asm"}, ignored, "", 0},
      {{"--strict", "nosuch.asm", "a.asm"},
       "deadsym: error: cannot open source file 'nosuch.asm': it does not exist\n",
       "deadsym: error: cannot open source file 'nosuch.asm': it does not exist\n",
       1},
      {{"--strict", "wide.asm", "a.asm"}, wide, wide, 1},
      // Every source unreadable: nothing was analysed, and the run fails as one given none.
      {{"nosuch.asm"}, missingSource + noneRead, missingSource + noneRead, 254},
      {{"--each", "nosuch.asm"}, missingSource + noneRead, missingSource + noneRead, 254},
      // Someone asking for help is told where it is, progress or not.
      {{"-h", "a.asm"},
       "deadsym: warning: unrecognized switch '-h' ignored; for help, use --help\n",
       "deadsym: warning: unrecognized switch '-h' ignored; for help, use --help\n",
       0},
      {{"-?", "a.asm"},
       "deadsym: warning: unrecognized switch '-?' ignored; for help, use --help\n",
       "deadsym: warning: unrecognized switch '-?' ignored; for help, use --help\n",
       0},
  };
  // Every row is checked under each switch, with the switch placed before the row's arguments.
  for (const auto& c : cases) {
    for (const std::string_view option :
         {"--quiet", "--format=msvc", "--format=gnu", "--format=json", "--format=sarif",
          "--format=github", "--masm"}) {
      std::vector<std::string> args = {std::string(option)};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const RunResult run = runBinary(dir, args);
      // Of the seven switches, only --masm prints progress. The "-strict" row's warning therefore
      // appears only under the others.
      const bool progress = option == "--masm";
      EXPECT_EQ(run.errors, progress ? c.errorsWithProgress : c.errors)
          << option << " " << c.args[0];
      EXPECT_EQ(run.status, c.status) << option << " " << c.args[0];
    }
    // The plain command line keeps its streams as they always were.
    if (c.args[0].starts_with("--")) continue;
    // Without any of these switches, nothing is written to standard error, whatever is missing.
    EXPECT_EQ(runBinary(dir, c.args).errors, "") << c.args[0];
  }
}

// An empty name prints no processing line in any pass. The total is 0 lines with nothing reported.
TEST(EndToEnd, EmptyArgumentIsSkippedSilently) {
  TempDir dir;
  const RunResult run = runBinary(dir, {""});
  EXPECT_EQ(run.output, banner() + fourPasses("") + totalAndReport(0, {}, {}));
  EXPECT_EQ(run.status, 0);
}

TEST(EndToEnd, MissingFileAndDirectoryBesideAnExistingOne) {
  TempDir dir;
  dir.write("a.asm", "x dd 0\nmov eax, x\n");
  dir.write("sub/b.asm", "");
  const RunResult run = runBinary(dir, {"missing.asm", "a.asm", "sub"});
  EXPECT_EQ(run.output,
            banner() +
                fourPasses(processing("missing.asm") + " - ERROR OPENING!" + processing("a.asm") +
                           processing("sub") + " - ERROR OPENING!") +
                totalAndReport(2, {}, {}));
  EXPECT_EQ(run.status, 0);
}

// Both readings count, giving 3 lines times 2, a total of 6. Foo is reported once per reading, so
// the status is 2.
TEST(EndToEnd, FileNamedTwiceIsReadTwice) {
  TempDir dir;
  dir.write("a.asm", "Count DWORD 0\nFoo proc\nFoo endp\n");
  const RunResult run = runBinary(dir, {"a.asm", "a.asm"});
  // Each declaring line counts for both records of Count, so neither is listed.
  EXPECT_EQ(run.output,
            banner() + fourPasses(processing("a.asm") + processing("a.asm")) +
                totalAndReport(
                    6, {" FILE: a.asm LINE: 2 Proc: Foo.", " FILE: a.asm LINE: 2 Proc: Foo."}, {}));
  EXPECT_EQ(run.status, 2);
}

TEST(EndToEnd, LineNumbersFollowTheReadBound) {
  TempDir dir;
  // 2,500 characters read as 1,023 + 1,023 + 454; a line of exactly 1,023 characters is
  // followed by a read that holds its line feed alone.
  dir.write("long.asm",
            std::string(2500, ';') + "\n" + std::string(1023, ';') + "\nlost DWORD 0\n");
  // Only lost is reported, so the status is 1.
  const RunResult run = runBinary(dir, {"long.asm"});
  EXPECT_EQ(run.output, banner() + fourPasses(processing("long.asm")) +
                            totalAndReport(6, {}, {" FILE: long.asm LINE: 6 VAR (global): lost."}));
  EXPECT_EQ(run.status, 1);
}

TEST(EndToEnd, LineEndsNulBytesAndEmptyFiles) {
  TempDir dir;
  dir.write("crlf.asm", "a DWORD 0\r\nFoo proc\r\nFoo endp\r\n");
  dir.write("zeros.asm", std::string("b DWORD 0\0 c DWORD 0\nd DWORD 0", 30));
  dir.write("empty.asm", "");
  // The total of 5 is 3 CR LF lines plus 2 lines in zeros.asm plus none in the empty file. The
  // status of 4 is one Proc plus three variables.
  const RunResult run = runBinary(dir, {"crlf.asm", "zeros.asm", "empty.asm"});
  EXPECT_EQ(run.output, banner() +
                            fourPasses(processing("crlf.asm") + processing("zeros.asm") +
                                       processing("empty.asm")) +
                            totalAndReport(5, {" FILE: crlf.asm LINE: 2 Proc: Foo."},
                                           {" FILE: crlf.asm LINE: 1 VAR (global): a.",
                                            " FILE: zeros.asm LINE: 1 VAR (global): b.",
                                            " FILE: zeros.asm LINE: 2 VAR (global): d."}));
  EXPECT_EQ(run.status, 4);
}

// The list's names are trimmed of spaces and CR, and its empty lines are skipped. A "!" entry in
// it loads datatypes, and a missing datatype file is told before the first pass. The text after
// ";" in types.txt is not part of the type name.
TEST(EndToEnd, ListAndDatatypeFiles) {
  TempDir dir;
  dir.write("types.txt", "HANDLE ; a handle\r\n\r\n");
  dir.write("a.asm", "h HANDLE 0\nw WPARAM 0\n");
  dir.write("b.asm", "w2 WPARAM 0\n");
  dir.write("more.txt", "WPARAM\n");
  dir.write("project.lst", "  a.asm  \r\n!types.txt\r\n\r\n!missing.txt\r\nb.asm\r\n");
  // The datatype file named after the list still makes WPARAM a type for both a.asm and b.asm. All
  // three declarations are reported, and 3 is also the total, from 2 lines plus 1.
  const RunResult run = runBinary(dir, {"@project.lst", "!more.txt"});
  EXPECT_EQ(run.output, banner() + "\n Error loading datatypes from file: missing.txt" +
                            fourPasses(processing("a.asm") + processing("b.asm")) +
                            totalAndReport(3, {},
                                           {" FILE: a.asm LINE: 1 VAR (global): h.",
                                            " FILE: a.asm LINE: 2 VAR (global): w.",
                                            " FILE: b.asm LINE: 1 VAR (global): w2."}));
  EXPECT_EQ(run.status, 3);
}

TEST(EndToEnd, ListAndDatatypeReadBounds) {
  TempDir dir;
  // A list line of 600 characters arrives as pieces of 258, 258 and 84 characters; a
  // datatype line of 200 characters as entries of 126 and 74 characters.
  const std::string longName(600, 'n');
  // Only the 74-character U part of the datatype line becomes a type of its own. u.asm declares v
  // with exactly that type, so v is found as a global.
  const std::string longType = std::string(126, 'T') + std::string(74, 'U');
  dir.write("long.lst", longName + "\n");
  dir.write("types.txt", longType + "\n");
  dir.write("u.asm", "v " + std::string(74, 'U') + " 0\n");
  const RunResult run = runBinary(dir, {"@long.lst", "!types.txt", "u.asm"});
  // The first two pieces of the list line are the same 258-character name, and neither can be
  // opened.
  const std::string missing = processing(std::string(258, 'n')) + " - ERROR OPENING!";
  EXPECT_EQ(run.output, banner() +
                            fourPasses(missing + missing + processing(std::string(84, 'n')) +
                                       " - ERROR OPENING!" + processing("u.asm")) +
                            totalAndReport(1, {}, {" FILE: u.asm LINE: 1 VAR (global): v."}));
  EXPECT_EQ(run.status, 1);
}

// main.asm names itself, defs.inc names main.asm and itself, and <windows.inc> does not exist.
TEST(EndToEnd, IncludesAreFollowedAndCyclesStopped) {
  TempDir dir;
  dir.write("main.asm", "include defs.inc\ninclude <windows.inc>\ninclude main.asm\n");
  dir.write("defs.inc", "include main.asm\ninclude defs.inc\nunused DWORD 0\n");
  const RunResult run = runBinary(dir, {"main.asm"});
  // Only pass 1 announces includes. Each included file is processed once, after the file that
  // includes it, and every name already being read is skipped as a cycle. The angle brackets stay
  // part of the name.
  EXPECT_EQ(run.output,
            banner() +
                fourPasses({processing("main.asm") + "\n Including file: defs.inc" +
                                "\n Including file: <windows.inc>" +
                                "\n Including file: main.asm - INCLUDE CYCLE, SKIPPED!" +
                                processing("defs.inc") +
                                "\n Including file: main.asm - INCLUDE CYCLE, SKIPPED!" +
                                "\n Including file: defs.inc - INCLUDE CYCLE, SKIPPED!" +
                                processing("<windows.inc>") + " - ERROR OPENING!",
                            processing("main.asm") + processing("defs.inc") +
                                processing("<windows.inc>") + " - ERROR OPENING!",
                            processing("main.asm") + processing("defs.inc") +
                                processing("<windows.inc>") + " - ERROR OPENING!",
                            processing("main.asm") + processing("defs.inc") +
                                processing("<windows.inc>") + " - ERROR OPENING!"}) +
                totalAndReport(6, {}, {" FILE: defs.inc LINE: 3 VAR (global): unused."}));
  // The total of 6 is 3 lines in each of the two readable files. Only unused is reported, so the
  // status is 1.
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace deadsym
