// Code bases that are not one program of their own: a static library with its header, a
// program with a copied-in third-party folder, and a collection of programs. Whole outputs, with
// the switches made for them and without (which read as they always have).
#include <string>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

TEST(CodeBaseShapes, StaticLibraryWithItsHeader) {
  TempDir dir;
  dir.write("inc/strlib.inc",
            "; what users of the library call\r\n"
            "StrLen    PROTO :DWORD\r\n"
            "StrCopy   PROTO :DWORD, :DWORD\r\n"
            "EXTERNDEF StrError:DWORD\r\n");
  dir.write("src/strlen.asm",
            ".code\r\nStrLen proc lpString:DWORD\r\n  LOCAL count:DWORD\r\n  xor eax, eax\r\n"
            "  ret\r\nStrLen endp\r\n");
  dir.write("src/strcopy.asm",
            ".data\r\nStrError dd 0\r\nOldBuffer db 256 dup (0)\r\n.code\r\n"
            "StrCopy proc uses esi lpDest:DWORD, lpSrc:DWORD\r\n  invoke StrLen, lpSrc\r\n"
            "  ret\r\nStrCopy endp\r\nCopyBackwards proc\r\n  ret\r\nCopyBackwards endp\r\n");
  const std::vector<std::string> args = {"src/strlen.asm", "src/strcopy.asm"};
  const std::string passes =
      fourPasses(processing("src/strlen.asm") + processing("src/strcopy.asm"));
  const RunResult plain = runBinary(dir, {"--masm", args[0], args[1]});
  EXPECT_EQ(plain.output,
            banner() + passes +
                totalAndReport(17,
                               {" FILE: src/strcopy.asm LINE: 5 Proc: StrCopy.",
                                " FILE: src/strcopy.asm LINE: 9 Proc: CopyBackwards."},
                               {" FILE: src/strcopy.asm LINE: 2 VAR (global): StrError.",
                                " FILE: src/strcopy.asm LINE: 3 VAR (global): OldBuffer.",
                                " FILE: src/strlen.asm LINE: 3 VAR (local): count PROC: StrLen."}));
  EXPECT_EQ(plain.status, 5);
  // The header's names are the library's interface; what is left is dead inside it.
  const RunResult api = runBinary(dir, {"--masm", "--api=inc/*.inc", args[0], args[1]});
  EXPECT_EQ(api.output,
            banner() + passes +
                totalAndReport(17, {" FILE: src/strcopy.asm LINE: 9 Proc: CopyBackwards."},
                               {" FILE: src/strcopy.asm LINE: 3 VAR (global): OldBuffer.",
                                " FILE: src/strlen.asm LINE: 3 VAR (local): count PROC: StrLen."}));
  EXPECT_EQ(api.status, 3);
  EXPECT_EQ(api.errors, "");
}

TEST(CodeBaseShapes, ProgramWithAVendoredFolder) {
  TempDir dir;
  dir.write("main.asm",
            ".code\nstart:\n  call Compress\n  call Report\nReport proc\n  ret\nReport endp\n"
            "OldReport proc\n  ret\nOldReport endp\nend start\n");
  dir.write("extern/lz/lz.asm",
            ".code\nCompress proc\n  call Window\n  ret\nCompress endp\nWindow proc\n  ret\n"
            "Window endp\nDecompress proc\n  ret\nDecompress endp\n");
  dir.write("app.lst", "main.asm\nextern/lz/lz.asm\n");
  const std::string passes = fourPasses(processing("main.asm") + processing("extern/lz/lz.asm"));
  const RunResult plain = runBinary(dir, {"@app.lst"});
  EXPECT_EQ(plain.output, banner() + passes +
                              totalAndReport(22,
                                             {" FILE: main.asm LINE: 8 Proc: OldReport.",
                                              " FILE: extern/lz/lz.asm LINE: 9 Proc: Decompress."},
                                             {}));
  EXPECT_EQ(plain.status, 2);
  // The vendored folder still calls into the program and its own routines, but its dead code
  // is not the project's to remove.
  const RunResult excluded = runBinary(dir, {"--exclude=extern/**", "@app.lst"});
  EXPECT_EQ(
      excluded.output,
      banner() + passes + totalAndReport(22, {" FILE: main.asm LINE: 8 Proc: OldReport."}, {}));
  EXPECT_EQ(excluded.status, 1);
}

// Three small programs, one a folder, sharing a header and reusing names: the global
// szFileName that one program uses and another leaves dead, and a name that one program's
// TYPEDEF and typed data write and another program's dead global bears.
void writeCollection(TempDir& dir) {
  dir.write("inc/shared.inc",
            "; constants, a structure and a macro every program uses\n"
            "MAX_PATH2 equ 260\nPAIR STRUCT\n  first  dd ?\n  second dd ?\nPAIR ENDS\n"
            "print MACRO text\n  push offset text\n  call StdOut\nENDM\n");
  dir.write("prog1/main.asm",
            "include inc/shared.inc\ninclude data.inc\n.data\n"
            "szFileName db MAX_PATH2 dup (0)\np1 PAIR <>\n.code\nstart:\n"
            "  lea eax, szFileName\n  mov p1.first, eax\n  inc Counter1\n  call OpenIt\n  ret\n"
            "OpenIt proc\n  ret\nOpenIt endp\nend start\n");
  dir.write("prog1/data.inc", ".data\nCounter1 dd 0\nSpare1 dd 0\n");
  dir.write("prog2/main.asm",
            "include inc/shared.inc\n.data\nszFileName db MAX_PATH2 dup (0)\n"
            "Caption db \"Two\",0\nTitle2 db \"Two\",0\n.code\nstart:\n  print Title2\n"
            "  call OpenIt\n  ret\nOpenIt proc\n  ret\nOpenIt endp\nend start\n");
  dir.write("prog3/main.asm",
            "include inc/shared.inc\nCaption TYPEDEF BYTE\n.data\ntitle3 Caption \"Three\",0\n"
            ".code\nstart:\n  push offset title3\n  call Helper\n  ret\nend start\n");
  dir.write("prog3/util.asm",
            ".code\nHelper proc\n  ret\nHelper endp\nUnused3 proc\n  ret\nUnused3 endp\nend\n");
  dir.write("all.lst",
            "prog1/main.asm\nprog1/data.inc\nprog2/main.asm\nprog3/main.asm\n"
            "prog3/util.asm\n");
  dir.write("prog1.lst", "prog1/main.asm\n");
  dir.write("prog2.lst", "prog2/main.asm\n");
  dir.write("prog3.lst", "prog3/main.asm\nprog3/util.asm\n");
}

TEST(CodeBaseShapes, CollectionOfProgramsReadAsOne) {
  TempDir dir;
  writeCollection(dir);
  // One project: prog1's use of szFileName, and prog3's lines that name Caption, hide prog2's
  // dead globals.
  const std::string later = processing("prog1/main.asm") + processing("prog1/data.inc") +
                            processing("prog2/main.asm") + processing("prog3/main.asm") +
                            processing("prog3/util.asm") + processing("inc/shared.inc");
  const RunResult flat = runBinary(dir, {"--masm", "@all.lst"});
  EXPECT_EQ(flat.output,
            banner() +
                fourPasses({processing("prog1/main.asm") + "\n Including file: inc/shared.inc" +
                                "\n Including file: data.inc" + processing("prog1/data.inc") +
                                processing("prog2/main.asm") + "\n Including file: inc/shared.inc" +
                                processing("prog3/main.asm") + "\n Including file: inc/shared.inc" +
                                processing("prog3/util.asm") + processing("inc/shared.inc"),
                            later, later, later}) +
                totalAndReport(61, {" FILE: prog3/util.asm LINE: 5 Proc: Unused3."},
                               {" FILE: prog1/data.inc LINE: 3 VAR (global): Spare1."}));
  EXPECT_EQ(flat.status, 2);
}

TEST(CodeBaseShapes, CollectionOfProgramsReadProgramByProgram) {
  TempDir dir;
  writeCollection(dir);
  // A folder a program: each reads the shared header itself, and prog2's dead globals show.
  // The header's lines count once in the total, as in the run above.
  const std::string header = processing("inc/shared.inc");
  // Passes 2 to 4 of a program read what pass 1 did.
  const auto passes = [](const std::string& first, const std::string& later) {
    return fourPasses({first, later, later, later});
  };
  // prog1/data.inc, which prog1/main.asm includes, is read as its include, not as listed.
  const std::string prog1 =
      "\n ==== Program 1 of 3: prog1" +
      passes(processing("prog1/main.asm") + "\n Including file: inc/shared.inc" +
                 "\n Including file: data.inc" + header + processing("prog1/data.inc"),
             processing("prog1/main.asm") + header + processing("prog1/data.inc"));
  const std::string prog2 =
      "\n ==== Program 2 of 3: prog2" +
      passes(processing("prog2/main.asm") + "\n Including file: inc/shared.inc" + header,
             processing("prog2/main.asm") + header);
  const std::string prog3 =
      "\n ==== Program 3 of 3: prog3" +
      passes(processing("prog3/main.asm") + "\n Including file: inc/shared.inc" +
                 processing("prog3/util.asm") + header,
             processing("prog3/main.asm") + processing("prog3/util.asm") + header);
  const std::vector<std::string> procs = {" FILE: prog3/util.asm LINE: 5 Proc: Unused3."};
  const std::vector<std::string> vars = {" FILE: prog1/data.inc LINE: 3 VAR (global): Spare1.",
                                         " FILE: prog2/main.asm LINE: 3 VAR (global): szFileName.",
                                         " FILE: prog2/main.asm LINE: 4 VAR (global): Caption."};
  const RunResult each = runBinary(dir, {"--masm", "--each", "@all.lst"});
  EXPECT_EQ(each.output, banner() + prog1 + prog2 + prog3 + totalAndReport(61, procs, vars));
  EXPECT_EQ(each.status, 4);
  EXPECT_EQ(each.errors, "");

  // Whole outputs of the report alone, for the other ways to split and readings.
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int status;
  };
  const Case cases[] = {
      // Each list a program: the same programs. prog1/data.inc is listed by none, and comes
      // after the listed files, as includes do in any run.
      {{"--masm", "--quiet", "--each=list", "@prog1.lst", "@prog2.lst", "@prog3.lst"},
       totalAndReport(61, procs, {vars[1], vars[2], vars[0]}),
       4},
      // One list, one program: as the flat run.
      {{"--masm", "--quiet", "--each=list", "@all.lst"}, totalAndReport(61, procs, {vars[0]}), 2},
      // Each file a program: prog3's modules no longer see each other, and prog1/data.inc,
      // which prog1/main.asm includes, is read with its includer only (else its Counter1 would
      // stand unreferenced in a program of its own, which is not how it is built).
      {{"--masm", "--quiet", "--each=file", "@all.lst"},
       totalAndReport(61,
                      {" FILE: prog3/util.asm LINE: 2 Proc: Helper.",
                       " FILE: prog3/util.asm LINE: 5 Proc: Unused3."},
                      vars),
       5},
      // Read as the plain tool reads: prog2's globals are dead here too, the header is read
      // once a program, and its lines count once (the run without --each counts 81).
      {{"--quiet", "--each", "@all.lst"}, totalAndReport(61, procs, vars), 4},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args)
      command += " " + arg;
    const RunResult run = runBinary(dir, c.args);
    EXPECT_EQ(run.output, c.output) << command;
    EXPECT_EQ(run.status, c.status) << command;
  }
  // The formats print the same items once each.
  const RunResult gnu = runBinary(dir, {"--masm", "--each", "--format=gnu", "@all.lst"});
  EXPECT_EQ(gnu.output,
            "prog3/util.asm:5: warning: procedure 'Unused3' is never referenced [DS001]\n"
            "prog1/data.inc:3: warning: global variable 'Spare1' is never referenced [DS002]\n"
            "prog2/main.asm:3: warning: global variable 'szFileName' is never referenced "
            "[DS002]\n"
            "prog2/main.asm:4: warning: global variable 'Caption' is never referenced [DS002]\n");
  EXPECT_EQ(gnu.status, 4);
}

TEST(CodeBaseShapes, ModuleDefinitionFileCountsForItsOwnProgram) {
  TempDir dir;
  // Two add-ins, each a DLL of its own folder; only the first exports its Configure.
  dir.write("addin1/addin1.asm",
            ".code\nConfigure proc\n  ret\nConfigure endp\nStale1 proc\n  ret\nStale1 endp\nend\n");
  dir.write("addin1/addin1.def", "LIBRARY addin1\nEXPORTS\n  Configure\n");
  dir.write("addin2/addin2.asm", ".code\nConfigure proc\n  ret\nConfigure endp\nend\n");
  dir.write("inc/api.inc", "Configure PROTO\n");
  const std::vector<std::string> stale = {" FILE: addin1/addin1.asm LINE: 5 Proc: Stale1."};
  const std::vector<std::string> both = {stale[0],
                                         " FILE: addin2/addin2.asm LINE: 2 Proc: Configure."};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> procs;
  };
  const Case cases[] = {
      // Read as one, the first add-in's .def silences the second's dead routine.
      {{"--exports=addin1/addin1.def"}, stale},
      {{"--exports=addin1/addin1.def", "--each"}, both},
      // A header no program reads, in no program's folder, counts for none.
      {{"--api=inc/api.inc", "--each"},
       {" FILE: addin1/addin1.asm LINE: 2 Proc: Configure.", stale[0], both[1]}},
      {{"--api=inc/api.inc"}, {stale}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--quiet", "addin1/addin1.asm", "addin2/addin2.asm"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = runBinary(dir, args);
    EXPECT_EQ(run.output, totalAndReport(13, c.procs, {})) << c.args[0];
    EXPECT_EQ(run.status, static_cast<int>(c.procs.size())) << c.args[0];
  }
}

}  // namespace
}  // namespace deadsym
