// Reading sources as the assembler does (--masm), rule by rule, on lines taken from real code
// and their near misses. Each case runs whole, in memory, through both matchers.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "support/analysis_fixture.h"
#include "support/expected.h"
#include "support/run_in_process.h"

namespace deadsym {
namespace {

using Items = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// The report's item lines, without their leading " FILE: ".
Items reportItems(const std::string& output) {
  Items items;
  const std::string marker = "\n FILE: ";
  for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    items.push_back(output.substr(start, output.find('\n', start) - start));
  }
  return items;
}

class MasmTest : public testing::TestWithParam<Matching> {
 protected:
  // Runs the tool on the files with the given arguments and returns the report's items.
  Items run(const Files& contents, const std::vector<std::string>& args,
            const std::optional<std::string>& includeVariable = std::nullopt) {
    MemoryFileSystem files;
    for (const auto& [name, text] : contents)
      files.add(name, text);
    lastRun = runInMemory(files, args, matchingOptions(GetParam()), includeVariable);
    return reportItems(lastRun.output);
  }
  RunResult lastRun;
};

struct RuleCase {
  const char* what;
  std::string source;
  Items plain;  // what the plain reading reports
  Items masm;   // what --masm reports
};

class MasmRuleTest : public MasmTest {
 protected:
  void check(const RuleCase& c) {
    EXPECT_EQ(run({{"a.asm", c.source}}, {"a.asm"}), c.plain) << c.what << " (plain)";
    EXPECT_EQ(run({{"a.asm", c.source}}, {"--masm", "a.asm"}), c.masm) << c.what << " (--masm)";
  }
};

TEST_P(MasmRuleTest, LocalItems) {
  const RuleCase cases[] = {
      {"blanks before the type",
       "P proc\nLOCAL hBmpD   :DWORD\nmov hBmpD, eax\nP endp\ncall P\n",
       {"a.asm LINE: 2 VAR (local): hBmpD    PROC: P."},
       {}},
      {"items without a type are locals of their own",
       "P proc\nlocal @stPs:PAINTSTRUCT,@hDc,@stRect:RECT\nmov @hDc, eax\nP endp\ncall P\n",
       {"a.asm LINE: 2 VAR (local): @stPs PROC: P.",
        "a.asm LINE: 2 VAR (local): @hDc,@stRect PROC: P."},
       {"a.asm LINE: 2 VAR (local): @stPs PROC: P.",
        "a.asm LINE: 2 VAR (local): @stRect PROC: P."}},
      {"a list that goes on, and a blank line that ends it",
       "P proc\nLOCAL a:DWORD,\n  b [4]:BYTE\nmov a, 1\nP endp\ncall P\n",
       {"a.asm LINE: 3 VAR (local): b  PROC: P."},
       {"a.asm LINE: 3 VAR (local): b PROC: P."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, AnonymousLabels) {
  const RuleCase cases[] = {
      {"forward and back",
       "P proc\njmp @F\n@@:\ndec ecx\njnz @B\n@@:\nret\nP endp\ncall P\n",
       {"a.asm LINE: 3 Label: @@.", "a.asm LINE: 6 Label: @@."},
       {"a.asm LINE: 6 Label: @@."}},
      {"an @F beyond another @@: does not reach",
       "P proc\njmp @F\n@@:\nnop\n@@:\nret\nP endp\ncall P\n",
       {"a.asm LINE: 3 Label: @@.", "a.asm LINE: 5 Label: @@."},
       {"a.asm LINE: 5 Label: @@."}},
      {"an @B reaches back only to the last @@:, and only in its file",
       "P proc\n@@:\nnop\n@@:\njmp @b\nP endp\ncall P\n",
       {"a.asm LINE: 2 Label: @@.", "a.asm LINE: 4 Label: @@."},
       {"a.asm LINE: 2 Label: @@."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, NamesStandWholeOnBothSides) {
  const RuleCase cases[] = {
      {"brackets, parentheses and angle brackets after a name",
       "hMemory dd 0\nTypeThread dd 0\nName1 dd 0\nmov [hMemory],eax\ninvoke F, addr TypeThread)\n"
       "X TEXTEQU <Name1>\n",
       {"a.asm LINE: 1 VAR (global): hMemory.", "a.asm LINE: 2 VAR (global): TypeThread.",
        "a.asm LINE: 3 VAR (global): Name1."},
       {}},
      {"a name inside a longer one",
       "Count dd 0\nmov eax, myCount\n",
       {},
       {"a.asm LINE: 1 VAR (global): Count."}},
      {"':' after a name is no use",
       "P proc\nP endp\nexterndef P:PROC\n",
       {"a.asm LINE: 1 Proc: P."},
       {"a.asm LINE: 1 Proc: P."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, CommentBlocksMacrosAndContinuations) {
  const RuleCase cases[] = {
      {"a COMMENT block is skipped whole",
       "COMMENT !\nold dd 0\nOld:\n  end of it ! nop\nnew dd 0\nmov eax, new\n",
       {"a.asm LINE: 3 Label: Old.", "a.asm LINE: 2 VAR (global): old."},
       {}},
      {"a COMMENT on one line",
       "COMMENT * one line * \nx dd 0\n",
       {"a.asm LINE: 2 VAR (global): x."},
       {"a.asm LINE: 2 VAR (global): x."}},
      {"a macro body declares nothing and still references",
       "m2m MACRO M1, M2\n LOCAL lbl\n push M2\n pop M1\n call Helper\nENDM\n"
       "Helper proc\nHelper endp\nP proc\nLOCAL v:DWORD\nm2m v, eax\nP endp\ncall P\n",
       {},
       {}},
      {"lines that go on from a data definition or a PROC line",
       "szMsg db \"Connect\",\n  13,10,\"Connection: close\",0\n"
       "P proc hWnd:DWORD,\n  szDbl: PTR CHAR\nP endp\ncall P\npush offset szMsg\n",
       {"a.asm LINE: 2 Label: 13,10,\"Connection.", "a.asm LINE: 4 Label: szDbl."},
       {}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, TypedefAndTextequTypes) {
  const RuleCase cases[] = {
      {"TYPEDEF of a type, a pointer and a procedure type; TEXTEQU of a type",
       "HANDLE2 TYPEDEF DWORD\nLPSTR2 TYPEDEF PTR BYTE\nPFN TYPEDEF PROTO :DWORD\n"
       "T2 TEXTEQU <DWORD>\nNotAType TEXTEQU <42>\n"
       "a HANDLE2 0\nb LPSTR2 0\nc PFN 0\nd T2 0\ne NotAType 0\n",
       {},
       {"a.asm LINE: 6 VAR (global): a.", "a.asm LINE: 7 VAR (global): b.",
        "a.asm LINE: 8 VAR (global): c.", "a.asm LINE: 9 VAR (global): d."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmTest, IncludesAreLookedUpAndEachFileIsReadOnce) {
  const Files project = {
      {"src/app/main.asm",
       "include ..\\common\\shared.inc\ninclude \\masm32\\include\\Win.INC\n"
       "include \"local.inc\"\ninclude <found.inc>\ncall Shared\n"},
      {"src/app/local.inc", "LocalProc proc\nLocalProc endp\n"},
      {"src/common/shared.inc", "Shared proc\nShared endp\n"},
      {"src/app/util.asm", "include ../common/SHARED.inc\ncall LocalProc\n"},
      {"sdk/masm32/include/win.inc", "WinProc proc\nWinProc endp\n"},
      {"inc/found.inc", "Found proc\nFound endp\n"},
  };
  const std::vector<std::string> args = {"--masm", "--root=sdk",       "--include-dir",
                                         "inc",    "src/app/main.asm", "src/app/util.asm"};
  EXPECT_EQ(run(project, args), (Items{"sdk/masm32/include/win.inc LINE: 1 Proc: WinProc.",
                                       "inc/found.inc LINE: 1 Proc: Found."}))
      << lastRun.output;
  // shared.inc is found under two spellings but read once a pass: six files, four passes.
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: src/app/../common/shared.inc"), 4u);
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: "), 24u);
  // Without the lookup, every include is opened as written and fails.
  run(project, {"src/app/main.asm"});
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: ..\\common\\shared.inc - ERROR OPENING!"),
            4u);
}

TEST_P(MasmTest, IncludeFoldersFromTheEnvironment) {
  const Files project = {{"main.asm", "include windows.inc\n"},
                         {"env/windows.inc", "WinProc proc\nWinProc endp\n"}};
  EXPECT_EQ(run(project, {"--include-dir=none", "main.asm"}, std::string("x;env")),
            (Items{"env/windows.inc LINE: 1 Proc: WinProc."}));
}

TEST_P(MasmTest, AFileThatCannotBeOpenedIsReportedOnce) {
  run({{"main.asm", "include missing.inc\n"}}, {"--masm", "main.asm"});
  EXPECT_EQ(countOf(lastRun.output, "missing.inc - ERROR OPENING!"), 1u);
  run({{"main.asm", "include missing.inc\n"}}, {"main.asm"});
  EXPECT_EQ(countOf(lastRun.output, "missing.inc - ERROR OPENING!"), 4u);
}

TEST_P(MasmTest, SwitchesAndTheirValues) {
  const Files project = {{"a.asm", "x dd 0\n"}, {"d/a.asm", "y dd 0\n"}};
  // '--root' takes the next argument as its value, whatever it looks like.
  run(project, {"--masm", "--root", "--include-dir=d", "a.asm"});
  EXPECT_EQ(lastRun.errors, "");
  EXPECT_EQ(lastRun.status, 1);
  // A switch at the end with no value, or a value for one that takes none, is a mistake.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.asm", "--include-dir"}, {"--masm=yes", "a.asm"}}) {
    run(project, args);
    EXPECT_EQ(lastRun.output, "");
    EXPECT_NE(lastRun.errors, "");
    EXPECT_EQ(lastRun.status, -2);
  }
}

INSTANTIATE_TEST_SUITE_P(BothMatchers, MasmTest, kBothMatchers, matcherName);
INSTANTIATE_TEST_SUITE_P(BothMatchers, MasmRuleTest, kBothMatchers, matcherName);

}  // namespace
}  // namespace deadsym
