// Code bases that are not one program of their own: a static library with its header, and a
// program with a copied-in third-party folder. Whole outputs, with the switches made for them
// and without (which read as they always have).
#include <string>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"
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

}  // namespace
}  // namespace deadsym
