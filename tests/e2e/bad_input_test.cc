// The real executable on hostile input: binary and odd bytes, huge and endless lines, deep
// and cyclic includes, thousands of files, names that cannot be opened. Every run must end,
// print only what the tool prints, and return the number of items its report lists.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

// The number of items the report lists (names never hold a line feed).
int64_t reportedItems(const std::string& output) {
  // Counting starts at the total line, so FILE: text printed earlier in the run is not tallied.
  const size_t report = output.find("\nTotal lines: ");
  // A run that printed no report yields -1, so it cannot pass as a report of zero items.
  if (report == std::string::npos) return -1;
  return static_cast<int64_t>(countOf(output.substr(report), "\n FILE: "));
}

TEST(BadInput, BinaryFile) {
  TempDir dir;
  // The tool's own executable is the input: machine code and data, with NUL bytes and no line
  // structure.
  std::filesystem::copy_file(toolUnderTest().binary, dir.path() / "prog.asm");
  const RunResult run = runBinary(dir, {"prog.asm"});
  // The closing All done. line is 12 characters with its two line feeds. An rfind match at size
  // minus 12 means the run printed it last and nothing after it.
  EXPECT_EQ(run.output.rfind("\n All done.\n"), run.output.size() - 12);
  // The status is checked against whatever the report lists, capped at 253 by the expectation. A
  // report of 300 items expects status 253.
  EXPECT_EQ(run.status, std::min<int64_t>(reportedItems(run.output), 253));
}

TEST(BadInput, NulAndHighBytes) {
  TempDir dir;
  dir.write("zeros.asm", std::string(10000, '\0'));
  std::string high;
  for (int i = 0; i < 4096; ++i)
    high += static_cast<char>(0x80 + (i * 7) % 128);
  dir.write("high.asm",
            high + "\n\x80\xff DWORD 0\n\xe9t\xe9 proc\nmov eax, \x80\xff\n\xe9t\xe9 endp\n");
  const RunResult run = runBinary(dir, {"zeros.asm", "high.asm"});
  // 10,000 NUL bytes are 10 reads of up to 1,023 characters, each an empty line; 4,096 high
  // bytes and their line feed are 5 reads, then come 4 lines.
  EXPECT_EQ(run.output,
            banner() + fourPasses(processing("zeros.asm") + processing("high.asm")) +
                totalAndReport(10 + 5 + 4, {" FILE: high.asm LINE: 7 Proc: \xe9t\xe9."}, {}));
  EXPECT_EQ(run.status, 1);
}

TEST(BadInput, HundredMegabytesWithoutALineFeed) {
  TempDir dir;
  {
    // The inner scope closes the stream, so all 100 MiB are on disk before the tool runs.
    std::ofstream file(dir.path() / "huge.asm", std::ios::binary);
    // 1 << 20 bytes is 1 MiB, so 100 blocks make 104,857,600 bytes. At 1,023 characters a read
    // that is 102,500 full reads (104,857,500 bytes) and one more for the last 100, giving 102,501
    // lines.
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i)
      file.write(block.data(), block.size());
  }
  // tiny.asm is not part of the first run. It is the baseline for the memory comparison below.
  dir.write("tiny.asm", "x\n");
  const RunResult run = runBinary(dir, {"huge.asm"});
  EXPECT_EQ(run.output,
            banner() + fourPasses(processing("huge.asm")) + totalAndReport(102501, {}, {}));
  EXPECT_EQ(run.status, 0);
  // The file is read through a fixed buffer, never held whole: the run takes hardly more memory
  // than one over a line, whatever the build adds to every run (a sanitizer's own tables).
  const RunResult tiny = runBinary(dir, {"tiny.asm"});
  // Peak sizes are in KiB, so the bound is 32 MiB of extra peak memory.
  EXPECT_LT(run.peakKiB - tiny.peakKiB, 32 * 1024);
}

TEST(BadInput, LongLastLinesWithoutALineFeed) {
  TempDir dir;
  std::string q = "q DWORD 0";
  // q is padded with spaces to exactly 1,023 characters, one read's worth, and gets no line feed.
  q.resize(1023, ' ');
  dir.write("l1023.asm", "a1 DWORD 0\n" + q);
  // 1,023 semicolons fill one read, so x spills into a third line. In l2047.asm, 2,046 semicolons
  // fill two reads and y becomes a fourth line, giving 2 + 3 + 4 lines.
  dir.write("l1024.asm", "a2 DWORD 0\n" + std::string(1023, ';') + "x");
  dir.write("l2047.asm", "a3 DWORD 0\n" + std::string(2046, ';') + "y");
  const RunResult run = runBinary(dir, {"l1023.asm", "l1024.asm", "l2047.asm"});
  EXPECT_EQ(run.output, banner() +
                            fourPasses(processing("l1023.asm") + processing("l1024.asm") +
                                       processing("l2047.asm")) +
                            totalAndReport(2 + 3 + 4, {},
                                           {" FILE: l1023.asm LINE: 1 VAR (global): a1.",
                                            " FILE: l1023.asm LINE: 2 VAR (global): q.",
                                            " FILE: l1024.asm LINE: 1 VAR (global): a2.",
                                            " FILE: l2047.asm LINE: 1 VAR (global): a3."}));
  // a1, q, a2 and a3 are the four unreferenced globals; the spilled x and y add no item.
  EXPECT_EQ(run.status, 4);
}

TEST(BadInput, LocalContinuationAtTheEndOfAFile) {
  TempDir dir;
  // The file ends inside a LOCAL list whose trailing comma asks for more, with no line feed after
  // it.
  dir.write("p.asm", "P proc\nLOCAL a:DWORD,");
  // The procedure is still open when the next file begins; its end there judges a.
  dir.write("q.asm", "Q proc\nQ endp\n");
  const RunResult run = runBinary(dir, {"p.asm", "q.asm"});
  EXPECT_EQ(
      run.output,
      banner() + fourPasses(processing("p.asm") + processing("q.asm")) +
          totalAndReport(4, {" FILE: p.asm LINE: 1 Proc: P.", " FILE: q.asm LINE: 1 Proc: Q."},
                         {" FILE: p.asm LINE: 2 VAR (local): a PROC: P."}));
  // Three items: both unused procedures and the local a.
  EXPECT_EQ(run.status, 3);
}

TEST(BadInput, IncludeChainFiveThousandDeep) {
  TempDir dir;
  const int depth = 5000;
  for (int i = 0; i < depth - 1; ++i) {
    // Each file only includes the next, so f0 reaches f4999 through 4,999 nested includes.
    dir.write("f" + std::to_string(i) + ".asm", "include f" + std::to_string(i + 1) + ".asm\n");
  }
  dir.write("f" + std::to_string(depth - 1) + ".asm", "deep DWORD 0\n");
  const RunResult run = runBinary(dir, {"f0.asm"});
  // All four passes print each of the 5,000 files, while an include line appears once per include,
  // 4,999 in all.
  EXPECT_EQ(countOf(run.output, "\n Processing file: "), 4u * depth);
  EXPECT_EQ(countOf(run.output, "\n Including file: "), depth - 1u);
  EXPECT_EQ(countOf(run.output, "SKIPPED"), 0u);
  EXPECT_NE(
      run.output.find(totalAndReport(depth, {}, {" FILE: f4999.asm LINE: 1 VAR (global): deep."})),
      std::string::npos);
  EXPECT_EQ(run.status, 1);
}

TEST(BadInput, IncludeCycleOfFiftyFiles) {
  TempDir dir;
  for (int i = 0; i < 50; ++i) {
    // (i + 1) % 50 sends c49 back to c0, closing the cycle.
    dir.write("c" + std::to_string(i) + ".asm",
              "include c" + std::to_string((i + 1) % 50) + ".asm\n");
  }
  const RunResult run = runBinary(dir, {"c0.asm"});
  EXPECT_EQ(countOf(run.output, "\n Processing file: "), 4u * 50);
  // Only the include from c49 back to c0 is cut, and only once. All 50 files are still processed
  // in each of the four passes.
  EXPECT_EQ(countOf(run.output, "\n Including file: c0.asm - INCLUDE CYCLE, SKIPPED!"), 1u);
  EXPECT_EQ(countOf(run.output, "SKIPPED"), 1u);
  EXPECT_EQ(run.status, 0);
}

TEST(BadInput, ListOfTwentyThousandFiles) {
  TempDir dir;
  std::string list;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "m" + std::to_string(i) + ".asm";
    // Each file declares one global and uses it on its second line, so the 20,000 files add 40,000
    // lines and no item.
    dir.write(name, "v" + std::to_string(i) + " DWORD 0\nmov eax, v" + std::to_string(i) + "\n");
    list += name + "\n";
  }
  dir.write("all.lst", list);
  const RunResult run = runBinary(dir, {"@all.lst"});
  EXPECT_EQ(countOf(run.output, "\n Processing file: "), 4u * 20000);
  EXPECT_NE(run.output.find(totalAndReport(40000, {}, {})), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

TEST(BadInput, NamesThatCannotBeRead) {
  TempDir dir;
  // self.lst lists itself. The name inside is taken as a file name, not expanded again, so it
  // appears as @self.lst failing to open.
  dir.write("self.lst", "@self.lst\n");
  std::filesystem::create_directory(dir.path() / "sub");
  // sub is a directory. As a file it fails to open, after @ it fails as a list, and after ! it
  // fails as a datatypes file.
  const RunResult run = runBinary(dir, {"@self.lst", "sub", "@sub", "!sub"});
  // Both list and datatypes errors print before the passes, which then mark each file that cannot
  // be opened.
  EXPECT_EQ(run.output, banner() + "\nError opening list: sub" +
                            "\n Error loading datatypes from file: !sub" +
                            fourPasses(processing("@self.lst") + " - ERROR OPENING!" +
                                       processing("sub") + " - ERROR OPENING!") +
                            totalAndReport(0, {}, {}));
  EXPECT_EQ(run.status, 0);
}

TEST(BadInput, UnreadableFile) {
  // Root bypasses file permissions, so the open would succeed and the expectation could not hold.
  if (geteuid() == 0) GTEST_SKIP() << "root can read every file";
  TempDir dir;
  dir.write("locked.asm", "x DWORD 0\n");
  // With every permission bit cleared, the file exists but cannot be opened.
  std::filesystem::permissions(dir.path() / "locked.asm", std::filesystem::perms::none);
  const RunResult run = runBinary(dir, {"locked.asm"});
  EXPECT_EQ(run.output, banner() + fourPasses(processing("locked.asm") + " - ERROR OPENING!") +
                            totalAndReport(0, {}, {}));
  EXPECT_EQ(run.status, 0);
}

TEST(BadInput, CarriageReturnLineEnds) {
  TempDir dir;
  // A CR alone ends no line: the whole file is one line, split into words at the CRs.
  dir.write("cr.asm", "a DWORD 0\rmov eax, a\rb DWORD 0\r");
  dir.write("mixed.asm", "c DWORD 0\r\nmov eax, c\nd DWORD 0\r\n");
  const RunResult run = runBinary(dir, {"cr.asm", "mixed.asm"});
  EXPECT_EQ(run.output, banner() + fourPasses(processing("cr.asm") + processing("mixed.asm")) +
                            totalAndReport(4, {},
                                           {" FILE: cr.asm LINE: 1 VAR (global): a.",
                                            " FILE: mixed.asm LINE: 3 VAR (global): d."}));
  // The two items are a in cr.asm and d in mixed.asm.
  EXPECT_EQ(run.status, 2);
}

TEST(BadInput, ExampleProject) {
  // The examples directory comes from the --examples switch; without it the test stops here.
  ASSERT_FALSE(toolUnderTest().examples.empty()) << "--examples=DIR must name the examples";
  const RunResult run = runBinary(toolUnderTest().examples, {"@project.lst"});
  EXPECT_NE(run.output.find(totalAndReport(76,
                                           {" FILE: main.asm LINE: 21 Label: retry.",
                                            " FILE: util.asm LINE: 23 Proc: UnusedHelper."},
                                           {" FILE: main.asm LINE: 12 VAR (global): oldColor.",
                                            " FILE: util.asm LINE: 11 VAR (local): scratch PROC: "
                                            "InitWindow.",
                                            " FILE: util.asm LINE: 18 VAR (local): width PROC: "
                                            "FillRect."})),
            std::string::npos);
  // The status equals the five items listed: a label, a procedure and three variables.
  EXPECT_EQ(run.status, 5);
}

}  // namespace
}  // namespace deadsym
