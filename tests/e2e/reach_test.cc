// --reach: what no chain of references from an entry point reaches, with the dead items that
// alone use it, and --why's chains. Whole outputs of the real binary, each beside what --masm
// reports of the same sources.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

// A program of every shape: a chain from END start, a dead procedure with a callee, a label
// and a local of its own and the data only it touches, two procedures that call only each
// other, and an address table in data that is reached and one that is not.
constexpr char kProgram[] =
    ".data\n"                        // 1
    "table dd OFFSET Used1\n"        // 2
    "unusedTable dd OFFSET Dead4\n"  // 3
    "buf db 10 dup(0)\n"             // 4
    ".code\n"                        // 5
    "start:\n"                       // 6
    "    call WinMain\n"             // 7
    "    ret\n"                      // 8
    "WinMain proc\n"                 // 9
    "    mov eax, table\n"           // 10
    "    ret\n"                      // 11
    "WinMain endp\n"                 // 12
    "Used1 proc\n"                   // 13
    "    ret\n"                      // 14
    "Used1 endp\n"                   // 15
    "Dead1 proc\n"                   // 16
    "    LOCAL unusedLoc:DWORD\n"    // 17
    "    call Callee\n"              // 18
    "    mov eax, OFFSET buf\n"      // 19
    "again:\n"                       // 20
    "    jmp again\n"                // 21
    "Dead1 endp\n"                   // 22
    "Callee proc\n"                  // 23
    "    ret\n"                      // 24
    "Callee endp\n"                  // 25
    "PingA proc\n"                   // 26
    "    call PingB\n"               // 27
    "    ret\n"                      // 28
    "PingA endp\n"                   // 29
    "PingB proc\n"                   // 30
    "    call PingA\n"               // 31
    "    ret\n"                      // 32
    "PingB endp\n"                   // 33
    "Dead4 proc\n"                   // 34
    "    ret\n"                      // 35
    "Dead4 endp\n"                   // 36
    "end start\n";                   // 37

TEST(Reach, ReportsWhatNoEntryPointReaches) {
  TempDir dir;
  dir.write("main.asm", kProgram);
  const RunResult masm = runBinary(dir, {"--masm", "--quiet", "main.asm"});
  EXPECT_EQ(masm.output,
            totalAndReport(37, {" FILE: main.asm LINE: 16 Proc: Dead1."},
                           {" FILE: main.asm LINE: 3 VAR (global): unusedTable.",
                            " FILE: main.asm LINE: 17 VAR (local): unusedLoc PROC: Dead1."}));
  EXPECT_EQ(masm.status, 3);

  const RunResult reach = runBinary(dir, {"--reach", "--quiet", "main.asm"});
  // Dead1 takes its label and local with it; its callee and data are used only by it.
  EXPECT_EQ(reach.output,
            totalAndReport(
                37,
                {" FILE: main.asm LINE: 16 Proc: Dead1.",
                 " FILE: main.asm LINE: 23 Proc: Callee. (used only by Dead1, main.asm:16)",
                 " FILE: main.asm LINE: 26 Proc: PingA. (used only by PingB, main.asm:30)",
                 " FILE: main.asm LINE: 30 Proc: PingB. (used only by PingA, main.asm:26)",
                 " FILE: main.asm LINE: 34 Proc: Dead4. (used only by unusedTable, main.asm:3)"},
                {" FILE: main.asm LINE: 3 VAR (global): unusedTable.",
                 " FILE: main.asm LINE: 4 VAR (global): buf. (used only by Dead1, main.asm:16)"}));
  EXPECT_EQ(reach.status, 7);
  EXPECT_EQ(reach.errors, "");

  const RunResult gnu = runBinary(dir, {"--reach", "--format=gnu", "main.asm"});
  EXPECT_EQ(gnu.output,
            "main.asm:16: warning: procedure 'Dead1' is never referenced [DS001]\n"
            "main.asm:23: warning: procedure 'Callee' is used only by unreachable code: Dead1, "
            "main.asm:16 [DS007]\n"
            "main.asm:26: warning: procedure 'PingA' is used only by unreachable code: PingB, "
            "main.asm:30 [DS007]\n"
            "main.asm:30: warning: procedure 'PingB' is used only by unreachable code: PingA, "
            "main.asm:26 [DS007]\n"
            "main.asm:34: warning: procedure 'Dead4' is used only by unreachable code: "
            "unusedTable, main.asm:3 [DS007]\n"
            "main.asm:3: warning: global variable 'unusedTable' is never referenced [DS002]\n"
            "main.asm:4: warning: global variable 'buf' is used only by unreachable code: Dead1, "
            "main.asm:16 [DS007]\n");
  const RunResult json = runBinary(dir, {"--reach", "--format=json", "main.asm"});
  EXPECT_NE(json.output.find("{\"file\":\"main.asm\",\"line\":23,\"kind\":\"procedure\",\"name\":"
                             "\"Callee\",\"procedure\":null,\"reason\":\"unreachable\",\"usedBy\":"
                             "[{\"file\":\"main.asm\",\"line\":16,\"name\":\"Dead1\"}]}"),
            std::string::npos)
      << json.output;
  EXPECT_EQ(json.status, 7);
}

// Each kind of entry point makes what it names live, and what that uses.
TEST(Reach, EveryKindOfEntryPoint) {
  TempDir dir;
  dir.write("lib.asm",
            ".code\n"
            "Api proc\n  call Inner\n  ret\nApi endp\n"                         // 2-5
            "Inner proc\n  ret\nInner endp\n"                                   // 6-8
            "Kept proc ; deadsym: keep\n  call KeptCallee\n  ret\nKept endp\n"  // 9-12
            "KeptCallee proc\n  ret\nKeptCallee endp\n"                         // 13-15
            "Entry proc\n  call EntryCallee\n  ret\nEntry endp\n"               // 16-19
            "EntryCallee proc\n  ret\nEntryCallee endp\n"                       // 20-22
            "Loose proc\n  call LooseCallee\n  ret\nLoose endp\n"               // 23-26
            "LooseCallee proc\n  ret\nLooseCallee endp\n");                     // 27-29
  dir.write("lib.inc", "Api PROTO\n");
  const std::vector<std::string> loose = {
      " FILE: lib.asm LINE: 23 Proc: Loose.",
      " FILE: lib.asm LINE: 27 Proc: LooseCallee. (used only by Loose, lib.asm:23)"};
  // The kept procedure is counted as kept, as --masm counts it.
  const auto withKept = [](std::string report) {
    return report.insert(report.rfind("\n All done."), "\n Kept out of the report: 1");
  };
  const RunResult run =
      runBinary(dir, {"--reach", "--quiet", "--api=lib.inc", "--entry=Entry", "lib.asm"});
  EXPECT_EQ(run.output, withKept(totalAndReport(29, loose, {}))) << run.errors;
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "");

  // Code outside any procedure names what it runs: conservatively, each is an entry point.
  dir.write("main.asm", ".code\nstart:\n  call Loose\n  invoke ExitProcess, 0\n");
  const RunResult outside = runBinary(
      dir, {"--reach", "--quiet", "--api=lib.inc", "--entry=Entry", "lib.asm", "main.asm"});
  EXPECT_EQ(outside.output,
            withKept(totalAndReport(33, {" FILE: main.asm LINE: 2 Label: start."}, {})));

  // Without any entry point, the run says so and reports as --masm does.
  dir.write("lib.asm",
            ".code\nApi proc\n  call Inner\n  ret\nApi endp\nInner proc\n  ret\n"
            "Inner endp\n");
  const RunResult none = runBinary(dir, {"--reach", "--quiet", "lib.asm"});
  EXPECT_EQ(none.errors,
            "deadsym: warning: no entry point found (no END name, --entry, --api, --exports or "
            "kept item): reporting what nothing references, as --masm does\n");
  EXPECT_EQ(none.output, runBinary(dir, {"--masm", "--quiet", "lib.asm"}).output);
}

// A label right above a PROC runs on into it: 'start:' enters the procedure, which nothing
// calls, and all it uses lives.
TEST(Reach, CodeFallsIntoTheProcedureBelowIt) {
  TempDir dir;
  dir.write("main.asm",
            ".data\nmsg db 0\n.code\nstart:\nMain proc\n  call Helper\n  mov eax, msg\n"
            "  ret\nMain endp\nHelper proc\n  ret\nHelper endp\nend start\n");
  const RunResult run = runBinary(dir, {"--reach", "--quiet", "--why=Helper", "main.asm"});
  EXPECT_EQ(run.output,
            "Helper (main.asm:10): start (main.asm:4, END at main.asm:13) -> Main (main.asm:5) "
            "-> Helper (main.asm:10)\n");
  EXPECT_EQ(run.status, 0);
}

TEST(Reach, WhyPrintsTheChainOrWhatAloneUsesIt) {
  TempDir dir;
  dir.write("main.asm", kProgram);
  const RunResult why = runBinary(
      dir, {"--reach", "--quiet", "--why=Used1", "--why=Callee", "--why=Dead1", "main.asm"});
  EXPECT_EQ(why.output,
            "Used1 (main.asm:13): start (main.asm:6, END at main.asm:37) -> WinMain "
            "(main.asm:9) -> table (main.asm:2) -> Used1 (main.asm:13)\n"
            "Callee (main.asm:23): unreachable, used only by Dead1 (main.asm:16)\n"
            "Dead1 (main.asm:16): unreferenced\n");
  EXPECT_EQ(why.status, 1);
  const RunResult live = runBinary(dir, {"--reach", "--quiet", "--why=WinMain", "main.asm"});
  EXPECT_EQ(live.status, 0);
  const RunResult unknown = runBinary(dir, {"--reach", "--quiet", "--why=Nosuch", "main.asm"});
  EXPECT_EQ(unknown.errors,
            "deadsym: error: --why name 'Nosuch' names no procedure, label or global\n");
  EXPECT_EQ(unknown.status, 254);
}

// Under --each each program has its own entry points: a header's procedure that one program
// calls lives, though the other program's copy of the call is dead.
TEST(Reach, EachProgramWalksFromItsOwnEntryPoints) {
  TempDir dir;
  dir.write("util.inc", "Helper proc\n  ret\nHelper endp\nSpare proc\n  ret\nSpare endp\n");
  dir.write("one.asm", "include util.inc\n.code\nstart:\n  call Helper\nend start\n");
  dir.write("two.asm",
            "include util.inc\n.code\nstart:\n  ret\nOld proc\n  call Helper\n"
            "  call Spare\n  ret\nOld endp\nend start\n");
  const RunResult run = runBinary(dir, {"--reach", "--each=file", "--quiet", "one.asm", "two.asm"});
  EXPECT_EQ(run.output,
            totalAndReport(21,
                           {" FILE: two.asm LINE: 5 Proc: Old.",
                            " FILE: util.inc LINE: 4 Proc: Spare. (used only by Old, two.asm:5)"},
                           {}));
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace deadsym
