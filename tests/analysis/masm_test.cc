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
  // The leading newline in the marker makes only lines that begin with " FILE: " count, never the
  // same text in the middle of a line.
  const std::string marker = "\n FILE: ";
  // Each search restarts one character past the last hit, so items come out in report order, which
  // matters because the expectations compare whole vectors.
  for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    // The marker is eight characters, so a hit at index 1 starts the item at index 9. If the last
    // item has no newline after it, find returns npos and substr takes the rest of the output.
    items.push_back(output.substr(start, output.find('\n', start) - start));
  }
  return items;
}

// Parameterized on the matcher, so every TEST_P below runs once for each matcher listed in
// kBothMatchers.
class MasmTest : public testing::TestWithParam<Matching> {
 protected:
  // Runs the tool on the files with the given arguments and returns the report's items.
  Items run(const Files& contents, const std::vector<std::string>& args,
            const std::optional<std::string>& includeVariable = std::nullopt) {
    // Each run builds a fresh in-memory file system from the given (name, text) pairs, so nothing
    // carries over between runs.
    MemoryFileSystem files;
    for (const auto& [name, text] : contents)
      files.add(name, text);
    // The whole result is kept in lastRun so a test can check output, errors and status after run
    // returns; each call overwrites it.
    lastRun = runInMemory(files, args, matchingOptions(GetParam()), includeVariable);
    return reportItems(lastRun.output);
  }
  RunResult lastRun;
};

// One source, read as a.asm; plain and masm hold the expected items in report order.
struct RuleCase {
  const char* what;
  std::string source;
  Items plain;  // what the plain reading reports
  Items masm;   // what --masm reports
};

// The same over several files, the modules (*.asm) listed in their order.
struct ModulesCase {
  const char* what;
  // Files in the order given; only names ending in .asm become module arguments, and other files
  // are reached through include lines or switches.
  Files files;
  Items plain;
  Items masm;
};

class MasmRuleTest : public MasmTest {
 protected:
  // A single-source case becomes a one-module case named a.asm.
  void check(const RuleCase& c) { check({c.what, {{"a.asm", c.source}}, c.plain, c.masm}); }
  void check(const ModulesCase& c) {
    std::vector<std::string> modules;
    for (const auto& [name, text] : c.files) {
      if (name.ends_with(".asm")) modules.push_back(name);
    }
    // The first run passes only the module names and checks the plain reading.
    EXPECT_EQ(run(c.files, modules), c.plain) << c.what << " (plain)";
    // --masm goes in front, so the second run sees the same files and modules, now with the
    // assembler's rules.
    modules.insert(modules.begin(), "--masm");
    // The full output is printed on failure, because the --masm expectation is usually the one
    // that differs.
    EXPECT_EQ(run(c.files, modules), c.masm) << c.what << " (--masm)\n" << lastRun.output;
  }
};

// The plain reading is expected to keep the blanks before ':' in a name ('hBmpD    ', 'b  '), and
// to take an untyped item with the rest of its list as one name, '@hDc,@stRect'. --masm trims
// names and splits the list, so the used @hDc and hBmpD drop out.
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

// The plain reading reports every '@@:' as a label named @@. Under --masm, an @F uses the next
// '@@:' and an @B uses the latest one before it, in either case, so only the '@@:' that no jump
// reaches is left.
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

// --masm counts a name as used when ']', ')' or '>' follows it, but not when it is part of a
// longer identifier such as myCount. The plain reading is expected to do the reverse in both
// cases. In the third case both readings report P, so 'P:PROC' on an EXTERNDEF line is no use.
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

// Under --masm, the lines of a COMMENT block declare nothing, so old and Old vanish, while new
// stays declared and used. A one-line COMMENT closes on its own line, so x is read. A trailing
// comma carries a data or PROC line on, so neither the string's pieces nor szDbl become labels.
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

// The block ends on the line that holds its closing character, wherever it stands: after a
// ';', or on a line that holds nothing else.
TEST_P(MasmRuleTest, CommentBlocksEndWhereTheirCharacterStands) {
  const RuleCase cases[] = {
      {"closed after a ';' (a banner line), not by a later '*'",
       "comment * ----\n  text\n; ---- *\nTopXY proc\nret\nTopXY endp\ncall TopXY\n"
       "x dd 2 * 3\n",
       {"a.asm LINE: 8 VAR (global): x."},
       {"a.asm LINE: 8 VAR (global): x."}},
      {"closed after a ';' by the last line of the file: the code after it is read",
       "comment * banner\n text\n   ; ==== *\nP proc\nLOCAL Wty:DWORD\nret\nP endp\ncall P\n",
       {"a.asm LINE: 5 VAR (local): Wty PROC: P."},
       {"a.asm LINE: 5 VAR (local): Wty PROC: P."}},
      {"the opening line's own ';' text holds no closing character",
       "COMMENT # ; notes\nold dd 0\n#\nnew dd 0\n",
       {"a.asm LINE: 2 VAR (global): old.", "a.asm LINE: 4 VAR (global): new."},
       {"a.asm LINE: 4 VAR (global): new."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, EveryDataTypeDeclares) {
  // The plain reading reports none of these. Under --masm every listed type declares, and ratio
  // (fld), rc (offset) and start (end start) are used. The 'entry LABEL NEAR' line is reported as
  // a label, the others as variables.
  const RuleCase single = {
      "the assembler's other types, LABEL, and initializers written against the type",
      "LOGFONT STRUCT\n h dd ?\nLOGFONT ENDS\n.data\ntotal tbyte ?\nratio REAL10 ?\n"
      "far6 df ?\nsmall sdword -1\nvec xmmword ?\nhdr LABEL BYTE\nlf LOGFONT<>\nrc LOGFONT{}\n"
      ".code\nentry LABEL NEAR\nstart:\nfld ratio\nmov eax, offset rc\nend start\n",
      {},
      {"a.asm LINE: 14 Label: entry.", "a.asm LINE: 5 VAR (global): total.",
       "a.asm LINE: 7 VAR (global): far6.", "a.asm LINE: 8 VAR (global): small.",
       "a.asm LINE: 9 VAR (global): vec.", "a.asm LINE: 10 VAR (global): hdr.",
       "a.asm LINE: 11 VAR (global): lf."}};
  check(single);
  // The declaring line is no use of another module's global of the same name.
  const ModulesCase modules = {
      "a declaration is no use of a namesake",
      {{"a.asm", "LOGFONT STRUCT\n h dd ?\nLOGFONT ENDS\nlf LOGFONT<>\n"},
       {"b.asm", "LOGFONT STRUCT\n h dd ?\nLOGFONT ENDS\nlf LOGFONT <>\n"}},
      {},
      {"a.asm LINE: 4 VAR (global): lf.", "b.asm LINE: 4 VAR (global): lf."}};
  // Each module declares lf, with or without a blank before '<>'. Under --masm both are reported,
  // so neither declaring line uses the other.
  check(modules);
}

// A label with one colon inside a PROC is the procedure's own: only its lines reach it.
TEST_P(MasmRuleTest, LabelsBelongToTheirProcedure) {
  const std::string twoProcs =
      "P1 proc\n  je skip\n  nop\nskip:\n  ret\nP1 endp\nP2 proc\n  nop\nskip:\n"
      "  jmp Shared\nP2 endp\nP3 proc\nShared::\n  ret\nP3 endp\nstart:\n  call P1\n"
      "  call P2\n  call P3\nend start\n";
  const std::string otherJumps =
      "P1 proc\n  ret\nEx:\n  ret\nP1 endp\nP2 proc\n  jmp Ex\nEx:\n  ret\nP2 endp\n"
      "start:\n  call P1\n  call P2\nend start\n";
  const RuleCase cases[] = {
      {"a jump to its own label of the same name, a forward one, and 'name::'",
       twoProcs,
       {},
       {"a.asm LINE: 9 Label: skip."}},
      {"a jump in another procedure to its own label",
       otherJumps,
       {},
       {"a.asm LINE: 3 Label: Ex."}},
      {"OPTION NOSCOPED makes them global", "option noscoped\n" + otherJumps, {}, {}},
      {"OPTION SCOPED scopes them again",
       "OPTION NOSCOPED\nOPTION CASEMAP:NONE, SCOPED\n" + otherJumps,
       {},
       {"a.asm LINE: 5 Label: Ex."}},
      {"a label outside procedures is global",
       "start:\n  call P1\n  jmp done\nP1 proc\n  jmp done\nP1 endp\ndone:\nend start\n",
       {},
       {}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, LocalsAndParametersHideGlobals) {
  const RuleCase cases[] = {
      {"a LOCAL and a parameter of the globals' names, on a PROC line that goes on",
       ".data\nrect dd 0\nlpData dd 0\ncount dd 0\nhWin dd 0\n.code\nP proc uses esi,\n"
       "  hWin:DWORD, lpData:DWORD\nLOCAL rect:DWORD, buf[8]:BYTE\n"
       "  invoke GetClientRect, hWin, addr rect\n  mov eax, lpData\n  mov ecx, count\n"
       "  lea eax, buf\n  ret\nP endp\nstart:\n  call P\n  mov rect, 1\nend start\n",
       {},
       {"a.asm LINE: 3 VAR (global): lpData.", "a.asm LINE: 5 VAR (global): hWin."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

// Items are named as their user writes them: a path found beside its includer without the
// folders that name nothing, and a local with the procedure it belongs to.
TEST_P(MasmRuleTest, NamesAsTheUserWritesThem) {
  // From lib/main.asm, '.\..\ctl\x.inc' resolves to ctl/x.inc and is reported under that name. The
  // plain reading reports nothing here.
  const ModulesCase path = {
      "an include found beside its includer, through '.' and '..'",
      {{"lib/main.asm", "include .\\..\\ctl\\x.inc\n"}, {"ctl/x.inc", "Dead proc\nDead endp\n"}},
      {},
      {"ctl/x.inc LINE: 1 Proc: Dead."}};
  check(path);
  const RuleCase frames[] = {
      {"FRAME and ENDF make a procedure, its parameters hide the globals",
       "hwnd dd 0\nWndProc FRAME hwnd, uMsg\nLOCAL ps:DWORD, used:DWORD\nmov eax, hwnd\n"
       "mov used, eax\nret\nENDF\nstart:\ncall WndProc\nend start\n",
       {},
       {"a.asm LINE: 1 VAR (global): hwnd.", "a.asm LINE: 3 VAR (local): ps PROC: WndProc."}},
      {"a LOCAL line outside any procedure declares nothing",
       "start:\nLOCAL x:DWORD\nend start\n",
       {},
       {}},
  };
  for (const RuleCase& c : frames)
    check(c);
}

// 'Draw PROC, hdc:DWORD': a comma may stand before the first parameter, and the line opens a
// procedure all the same, whose parameters hide the globals of their names.
TEST_P(MasmRuleTest, ACommaMayFollowProc) {
  // count is both a global and a parameter, so 'mov eax, count' inside Draw uses the parameter and
  // the global is reported.
  check(RuleCase{
      "PROC followed by a comma",
      "count dd 0\nDraw PROC, hdc:DWORD, count:DWORD\n LOCAL unused:DWORD\n"
      " mov eax, count\n ret\nDraw ENDP\nstart:\n call Draw\nend start\n",
      {},
      {"a.asm LINE: 1 VAR (global): count.", "a.asm LINE: 3 VAR (local): unused PROC: Draw."}});
}

// Code outside procedures runs on into the next PROC.
TEST_P(MasmRuleTest, CodeThatFallsIntoAProcedureEntersIt) {
  // Under --masm, code that falls into a procedure counts as reaching it. So main and DlgProc are
  // not reported, though nothing calls them. Both readings expect the third and fourth cases'
  // lists. In the third, jmp, ExitProcess and ret each stop the fall, so no procedure is entered
  // and L3 has no use. In the fourth, P2 follows P1's end with no code between, so nothing falls
  // into it.
  const RuleCase cases[] = {
      {"a label, then the PROC",
       ".code\nstart:\nmain proc\n  ret\nmain endp\nend start\n",
       {"a.asm LINE: 3 Proc: main."},
       {}},
      {"a label and its code, then the PROC",
       ".code\nstart:\n  invoke lstrcat, addr a, addr b\n  call Rev\nDlgProc proc\n  ret\n"
       "DlgProc endp\nRev proc\n  ret\nRev endp\nend start\n",
       {"a.asm LINE: 5 Proc: DlgProc."},
       {}},
      {"a jump, ExitProcess or a return ends the flow",
       "start:\n  jmp go\nP1 proc\nP1 endp\ngo:\n  invoke ExitProcess, 0\nP2 proc\nP2 endp\n"
       "L3:\n  ret\nP3 proc\nP3 endp\nend start\n",
       {"a.asm LINE: 3 Proc: P1.", "a.asm LINE: 7 Proc: P2.", "a.asm LINE: 9 Label: L3.",
        "a.asm LINE: 11 Proc: P3."},
       {"a.asm LINE: 3 Proc: P1.", "a.asm LINE: 7 Proc: P2.", "a.asm LINE: 9 Label: L3.",
        "a.asm LINE: 11 Proc: P3."}},
      {"no code since the last procedure's end",
       "P1 proc\nP1 endp\nP2 proc\nP2 endp\ncall P1\n",
       {"a.asm LINE: 3 Proc: P2."},
       {"a.asm LINE: 3 Proc: P2."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

// A macro's body uses the locals of the procedure that invokes it.
TEST_P(MasmRuleTest, MacroBodiesUseTheInvokersLocals) {
  // P invokes patch, so the body's 'addr BytesWritten' uses P's local under --masm. 'addr bytes'
  // names the macro's own parameter, not P's local bytes, so that local stays unused. Q never
  // invokes patch, so its BytesWritten is reported.
  const RuleCase cases[] = {
      {"the body names a LOCAL of the invoking procedure, and its own parameter",
       "patch MACRO offs, bytes\n  invoke WriteFile, h, addr bytes, 1, addr BytesWritten, 0\n"
       "ENDM\nP proc\nLOCAL BytesWritten:DWORD, bytes:DWORD, unused:DWORD\n  patch 1, x\n"
       "  ret\nP endp\nQ proc\nLOCAL BytesWritten:DWORD\n  ret\nQ endp\nstart:\n"
       "  call P\n  call Q\nend start\n",
       {"a.asm LINE: 5 VAR (local): BytesWritten PROC: P.",
        "a.asm LINE: 5 VAR (local): bytes PROC: P.", "a.asm LINE: 5 VAR (local): unused PROC: P.",
        "a.asm LINE: 10 VAR (local): BytesWritten PROC: Q."},
       {"a.asm LINE: 5 VAR (local): bytes PROC: P.", "a.asm LINE: 5 VAR (local): unused PROC: P.",
        "a.asm LINE: 10 VAR (local): BytesWritten PROC: Q."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, TypedefAndTextequTypes) {
  // Under --masm, TYPEDEF lines and 'TEXTEQU <DWORD>' make types, so a to d declare variables.
  // 'TEXTEQU <42>' makes no type, so e is not reported. The plain reading reports none of them.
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

// The misreadings real code showed, each with its real lines and the near misses that must
// read as before.

TEST_P(MasmRuleTest, EndpAndEndsOnlyAsWordsOfTheirOwn) {
  // The first case's names hold ENDP (szEndPDef, dszEndp, NoEndP, lpEndp) but end nothing, so 'mov
  // v, 1' stays in P and uses its local. In the second, SendString holds ENDS yet ends only at its
  // ENDP, so Other's 'mov v, 1' is no use of it. In the third, the field SendS ends no structure,
  // and under --masm fields are not reported.
  const RuleCase cases[] = {
      {"names that hold ENDP end no procedure",
       "P proc\nLOCAL v:DWORD\n"
       "ForceDefault ESI, Offset szEndPDef, Offset dszEndp,Offset szEndp, 32,EDI\n"
       "JMP NoEndP\ncall lpEndp\nmov v, 1\nP endp\ncall P\n",
       {"a.asm LINE: 2 VAR (local): v PROC: P."},
       {}},
      {"a procedure whose name holds ENDS ends at its ENDP",
       "SendString proc\nLOCAL v:DWORD\nSendString endp\nOther proc\nLOCAL w:DWORD\nmov v, 1\n"
       "Other endp\ncall SendString\ncall Other\n",
       {"a.asm LINE: 5 VAR (local): w PROC: Other."},
       {"a.asm LINE: 2 VAR (local): v PROC: SendString.",
        "a.asm LINE: 5 VAR (local): w PROC: Other."}},
      {"a name that holds ENDS ends no structure",
       "S STRUCT\nSendS dd ?\nx dd ?\nS ENDS\n",
       {"a.asm LINE: 2 VAR (global): SendS.", "a.asm LINE: 3 VAR (global): x."},
       {}},
      {"near misses: a name beginning with EndP, ENDP in quotes",
       "EndPoint dd 0\nP proc\nLOCAL v:DWORD\nmov eax, EndPoint\ncmp eax, 'endp'\nmov v, 1\n"
       "P endp\ncall P\n",
       {},
       {}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, LinesContinuedWithABackslash) {
  const RuleCase cases[] = {
      {"a string and a PROTO continued",
       "szUrl db \"http://a.b/\", \\\n  \"http://c.d/\",0\nCf PROTO :DWORD,\\\n"
       "  :LPSECURITY_ATTRIBUTES,\\\n  :DWORD\npush offset szUrl\n",
       {"a.asm LINE: 2 Label: \"http."},
       {}},
      {"a LOCAL list continued",
       "P proc\nLOCAL a:DWORD, \\\n  b:DWORD\nmov a, 1\nP endp\ncall P\n",
       {"a.asm LINE: 3 Label: b.", "a.asm LINE: 2 VAR (local): \\ PROC: P."},
       {"a.asm LINE: 3 VAR (local): b PROC: P."}},
      {"near miss: backslashes inside a string",
       "szPath db \"\\\\masm32\\\\\",0\nnxt dd 0\n",
       {"a.asm LINE: 1 VAR (global): szPath.", "a.asm LINE: 2 VAR (global): nxt."},
       {"a.asm LINE: 1 VAR (global): szPath.", "a.asm LINE: 2 VAR (global): nxt."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, ReservedWordsAreNeverNames) {
  // --masm reads 'test' before a type as the instruction, not a variable of type dword. testFlag,
  // which only begins with it, stays a variable.
  const RuleCase cases[] = {
      {"an instruction before a type; near miss: a name beginning with one",
       "P proc\ntest dword ptr[cbBuffer], 1\nret\nP endp\ncall P\ntestFlag dd 0\n",
       {"a.asm LINE: 2 VAR (global): test.", "a.asm LINE: 6 VAR (global): testFlag."},
       {"a.asm LINE: 6 VAR (global): testFlag."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, MacroBodiesDeclareNothingAndBindTheirNames) {
  // var is named in a macro TYPEDEF in m.inc, reached only through b.asm's include. It is still no
  // type, so a.asm's 'LOCAL var :DWORD' keeps var as a local, trimmed under --masm.
  const ModulesCase modules[] = {
      {"a TYPEDEF in a macro of a shared file makes no datatype",
       {{"a.asm", "P proc\nLOCAL var :DWORD\nret\nP endp\ncall P\n"},
        {"m.inc", "m MACRO arglist\n  var typedef PROTO STDCALL arglist\nENDM\n"},
        {"b.asm", "include m.inc\n"}},
       {"a.asm LINE: 2 VAR (local): var  PROC: P."},
       {"a.asm LINE: 2 VAR (local): var PROC: P."}},
  };
  for (const ModulesCase& c : modules)
    check(c);
  // The first case's macro parameter 'text' inside the body is no use of the global text, so both
  // readings report it. In the third, the macro's LOCAL lbl and the FOR variable arg bind those
  // names inside the macro. The globals lbl and arg are then reported under --masm, and the plain
  // reading reports neither.
  const RuleCase cases[] = {
      {"a parameter is no use of a global of its name",
       "fprint MACRO hFile:REQ,text:VARARG\n invoke WriteFile, hFile, reparg(text)\nENDM\n"
       "text db \"placeholder\",0\n",
       {"a.asm LINE: 4 VAR (global): text."},
       {"a.asm LINE: 4 VAR (global): text."}},
      {"near miss: a parameter's name also used outside the macro",
       "fprint MACRO hFile:REQ,text:VARARG\n invoke WriteFile, hFile, reparg(text)\nENDM\n"
       "text db \"placeholder\",0\nmov eax, offset text\n",
       {},
       {}},
      {"the LOCAL names of a macro and the variable of a repeat block",
       "m MACRO\n LOCAL lbl\n jmp lbl\n lbl:\n FOR arg, <1, 2>\n  push arg\n ENDM\nENDM\n"
       "lbl dd 0\narg dd 0\n",
       {},
       {"a.asm LINE: 9 VAR (global): lbl.", "a.asm LINE: 10 VAR (global): arg."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmTest, AnIncludeInAMacroBodyNamesNoFile) {
  // Under --masm, an include inside a macro body is never opened, so libname.inc appears nowhere
  // in the output.
  run({{"main.asm", "uselib MACRO libname\n include \\masm32\\include\\libname.inc\nENDM\n"}},
      {"--masm", "main.asm"});
  EXPECT_EQ(countOf(lastRun.output, "libname.inc"), 0u) << lastRun.output;
  run({{"main.asm", "uselib MACRO libname\n include \\masm32\\include\\libname.inc\nENDM\n"}},
      {"main.asm"});
  // The plain reading opens the same line as a real include and fails four times, once a pass, as
  // the other plain runs below count.
  EXPECT_EQ(countOf(lastRun.output, "libname.inc - ERROR OPENING!"), 4u);
}

TEST_P(MasmRuleTest, MessagesFieldsAndDeclarationsAreNoUse) {
  // Under --masm, ECHO and %OUT text never uses query, and the field declaration 'tab
  // TABLE_NOTIFICATION <>' never uses the global tab. The fourth case also shows that the 'text
  // proc' and 'text endp' lines are no use of the global text.
  const RuleCase cases[] = {
      {"ECHO and %OUT lines",
       "echo WARNING duplicate include file query.inc\n%OUT building query\nquery proc\n"
       "query endp\n",
       {},
       {"a.asm LINE: 3 Proc: query."}},
      {"a field of a structure",
       "TABLE_NOTIFICATION STRUCT\n  code dd ?\nTABLE_NOTIFICATION ENDS\nHDR STRUCT\n"
       "  tab TABLE_NOTIFICATION <>\nHDR ENDS\ntab dd 0\n",
       {},
       {"a.asm LINE: 7 VAR (global): tab."}},
      {"near miss: a field's name also used as the global's",
       "HDR STRUCT\n  tab dd ?\nHDR ENDS\ntab dd 0\nmov eax, tab\n",
       {},
       {}},
      {"a procedure's own lines and a LOCAL line",
       "text dd 0\nhWnd dd 0\nP proc\nLOCAL hWnd:DWORD\nmov hWnd, 1\nP endp\ncall P\n"
       "text proc\ntext endp\n",
       {},
       // P's hWnd is its LOCAL, which hides the global.
       {"a.asm LINE: 8 Proc: text.", "a.asm LINE: 1 VAR (global): text.",
        "a.asm LINE: 2 VAR (global): hWnd."}},
  };
  for (const RuleCase& c : cases)
    check(c);
  // Each module's own declaration is no use. But one real use, in a.asm only, leaves neither
  // module's szEditClassName reported.
  const ModulesCase modules[] = {
      {"two modules that each declare a private name",
       {{"a.asm", "szEditClassName db \"EDIT\",0\n"}, {"b.asm", "szEditClassName db \"EDIT\",0\n"}},
       {},
       {"a.asm LINE: 1 VAR (global): szEditClassName.",
        "b.asm LINE: 1 VAR (global): szEditClassName."}},
      {"near miss: one of them uses it",
       {{"a.asm", "szEditClassName db \"EDIT\",0\npush offset szEditClassName\n"},
        {"b.asm", "szEditClassName db \"EDIT\",0\n"}},
       {},
       {}},
  };
  for (const ModulesCase& c : modules)
    check(c);
}

TEST_P(MasmRuleTest, NamesHoldNoColon) {
  // Under --masm the colon of 'outfmt:' is no part of the name, so 'push offset outfmt' uses it.
  // The plain reading reports a variable 'outfmt:'. 'pub::' is reported as pub by both readings.
  const RuleCase cases[] = {
      {"a label with data; near miss: a public label",
       "outfmt: DB \"Assembler : %s\",13,10\npush offset outfmt\npub::\nret\n",
       {"a.asm LINE: 3 Label: pub.", "a.asm LINE: 1 VAR (global): outfmt:."},
       {"a.asm LINE: 3 Label: pub."}},
  };
  for (const RuleCase& c : cases)
    check(c);
}

TEST_P(MasmRuleTest, EachModuleBeginsOutsideProceduresAndStructures) {
  // In the first case, a.asm leaves P open, but b.asm starts outside any procedure, so its 'mov v,
  // 1' is no use of P's local. In the second, S is left open, so b.asm's g is a global rather than
  // a field, and is reported.
  const ModulesCase modules[] = {
      {"a procedure left open",
       {{"a.asm", "P proc\nLOCAL v:DWORD\nret\n"}, {"b.asm", "mov v, 1\ncall P\n"}},
       {},
       {"a.asm LINE: 2 VAR (local): v PROC: P."}},
      {"a structure left open",
       {{"a.asm", "S STRUCT\nf dd ?\n"}, {"b.asm", "g dd 0\n"}},
       {},
       {"b.asm LINE: 1 VAR (global): g."}},
  };
  for (const ModulesCase& c : modules)
    check(c);
}

TEST_P(MasmTest, IncludesAreLookedUpAndEachFileIsReadOnce) {
  // main.asm reaches its includes through four spellings: a relative path with '..', a rooted path
  // with different case, a quoted name, and angle brackets. util.asm reaches shared.inc again with
  // '/' and upper case.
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
  // --root takes its value after '=', and --include-dir takes it as the next argument. Both forms
  // are used here.
  const std::vector<std::string> args = {"--masm", "--root=sdk",       "--include-dir",
                                         "inc",    "src/app/main.asm", "src/app/util.asm"};
  // Shared and LocalProc are called, so only WinProc, found as win.inc under the sdk root, and
  // Found, found through the inc folder, are reported.
  EXPECT_EQ(run(project, args), (Items{"sdk/masm32/include/win.inc LINE: 1 Proc: WinProc.",
                                       "inc/found.inc LINE: 1 Proc: Found."}))
      << lastRun.output;
  // shared.inc is found under two spellings but read once a pass, named without the '..' it
  // was found through: six files, four passes.
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: src/common/shared.inc"), 4u);
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: "), 24u);
  // Without the lookup, every include is opened as written and fails.
  run(project, {"src/app/main.asm"});
  // The plain run fails this include once a pass, four times in all, for its single include line.
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: ..\\common\\shared.inc - ERROR OPENING!"),
            4u);
}

// A header's own include may be written from where the module is assembled.
TEST_P(MasmTest, IncludesAreFoundFromTheModulesFolderToo) {
  const Files program = {
      {"prog/main.asm", "include libs\\btnt.inc\ncall Used\n"},
      {"prog/libs/btnt.inc", "include libs\\pnglib.inc\n"},
      {"prog/libs/pnglib.inc", "Used proc\nUsed endp\nDead proc\nDead endp\n"},
  };
  // btnt.inc writes 'libs\pnglib.inc', which beside itself would mean prog/libs/libs. The file is
  // found from prog/, main.asm's folder, so Used is called and only Dead is reported.
  EXPECT_EQ(run(program, {"--masm", "prog/main.asm"}),
            (Items{"prog/libs/pnglib.inc LINE: 3 Proc: Dead."}))
      << lastRun.output;
  // No error line means no include failed to open.
  EXPECT_EQ(lastRun.errors, "");
}

TEST_P(MasmTest, IncludeFoldersFromTheEnvironment) {
  const Files project = {{"main.asm", "include windows.inc\n"},
                         {"env/windows.inc", "WinProc proc\nWinProc endp\n"}};
  // The --include-dir folder does not exist in the memory file system, and x holds nothing. So
  // windows.inc can be found only through env, the variable's second ';'-separated entry.
  EXPECT_EQ(run(project, {"--include-dir=none", "main.asm"}, std::string("x;env")),
            (Items{"env/windows.inc LINE: 1 Proc: WinProc."}));
}

TEST_P(MasmTest, AFileThatCannotBeOpenedIsReportedOnce) {
  // Once a run, however many lines include it, with the first of them.
  const Files project = {{"main.asm", "include missing.inc\n"},
                         {"other.asm", "x dd 0\ninclude missing.inc\n"}};
  // Both modules include missing.inc, and main.asm is read first.
  run(project, {"--masm", "main.asm", "other.asm"});
  EXPECT_EQ(countOf(lastRun.output, "missing.inc - ERROR OPENING!"), 1u);
  EXPECT_EQ(countOf(lastRun.output,
                    "\n Processing file: missing.inc - ERROR OPENING! "
                    "(included by main.asm line 1)"),
            1u);
  run(project, {"main.asm", "other.asm"});
  // Without --masm, each including line fails each pass, with no includer given: two lines times
  // four passes gives 8.
  EXPECT_EQ(countOf(lastRun.output, "\n Processing file: missing.inc - ERROR OPENING!\n"), 8u);
}

// Module-definition files as linkers write them: decorated names, and '/export NAME' lines.
TEST_P(MasmTest, ModuleDefinitionFilesAsLinkersWriteThem) {
  const std::string source =
      "tstproc proc x:DWORD\ntstproc endp\nTwo proc\nTwo endp\n_Three proc\n_Three endp\n"
      "Four proc\nFour endp\nDead proc\nDead endp\n";
  // Only the definition text changes from case to case; the source is shared.
  struct Case {
    const char* what;
    std::string def;
  };
  // Both cases expect only Dead. So each spelling marks its procedure as exported: the quoted and
  // decorated '_tstproc@4', 'Two@0', '__Three@8' for _Three, and 'Four=_Four@12 @4' for Four.
  const Case cases[] = {
      {"quoted and decorated, one a line",
       "LIBRARY tstdll\nEXPORTS\n\"_tstproc@4\"\nTwo@0\n__Three@8\nFour=_Four@12 @4\n"},
      {"'/export NAME' lines", "/export _tstproc@4\n/EXPORT:Two\n/export _Three\n/export Four\n"},
  };
  for (const Case& c : cases) {
    // a.def is given only through --exports, so it is read for export names and never as a module.
    EXPECT_EQ(run({{"a.asm", source}, {"a.def", c.def}}, {"--masm", "--exports=a.def", "a.asm"}),
              (Items{"a.asm LINE: 9 Proc: Dead."}))
        << c.what;
    // No line of either definition file may be rejected.
    EXPECT_EQ(lastRun.errors, "") << c.what;
  }
}

TEST_P(MasmTest, SwitchesAndTheirValues) {
  const Files project = {{"a.asm", "x dd 0\n"}, {"d/a.asm", "y dd 0\n"}};
  // '--root' takes the next argument as its value, whatever it looks like.
  run(project, {"--masm", "--root", "--include-dir=d", "a.asm"});
  // '--include-dir=d' is taken as --root's value, not as a switch, so no error is raised.
  EXPECT_EQ(lastRun.errors, "");
  // The status is not the -2 that the misused switches below give.
  EXPECT_EQ(lastRun.status, 1);
  // A switch at the end with no value, or a value for one that takes none, is a mistake.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.asm", "--include-dir"}, {"--masm=yes", "a.asm"}}) {
    // A trailing --include-dir with no value, and '--masm=yes' for a switch that takes none, must
    // each produce no report. They must also write an error and give status -2.
    run(project, args);
    EXPECT_EQ(lastRun.output, "");
    EXPECT_NE(lastRun.errors, "");
    EXPECT_EQ(lastRun.status, -2);
  }
}

// Each fixture is instantiated over the same matchers and named by matcherName, so a failure names
// the matcher it came from.
INSTANTIATE_TEST_SUITE_P(BothMatchers, MasmTest, kBothMatchers, matcherName);
INSTANTIATE_TEST_SUITE_P(BothMatchers, MasmRuleTest, kBothMatchers, matcherName);

}  // namespace
}  // namespace deadsym
