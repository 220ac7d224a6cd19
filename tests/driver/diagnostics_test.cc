// The report for editors and CI: the formats, their escaping, quiet and strict runs,
// suppression, help and version. Whole runs in memory.
#include "driver/diagnostics.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/version.h"
#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_in_process.h"

namespace deadsym {
namespace {

using Lines = std::vector<std::string>;

// Splits on '\n' with getline, so a trailing newline adds no empty last line, a '\r' stays in its
// line, and empty text gives no lines.
Lines linesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(Diagnostics, EscapesForEachFormat) {
  EXPECT_EQ(jsonString("plain"), "\"plain\"");
  EXPECT_EQ(jsonString("q\"b\\t\tn\x01\x7f"), "\"q\\\"b\\\\t\\u0009n\\u0001\\u007f\"");
  // Valid UTF-8 passes; a byte that is not is taken as Latin-1.
  EXPECT_EQ(jsonString("\xC3\xA9\xE9\xC3"), "\"\xC3\xA9\\u00e9\\u00c3\"");
  // ED A0 80 encodes a UTF-16 surrogate and C0 AF is an overlong form, neither valid UTF-8, so
  // each of the five bytes is taken as one Latin-1 character.
  EXPECT_EQ(jsonString("\xED\xA0\x80\xC0\xAF"), "\"\\u00ed\\u00a0\\u0080\\u00c0\\u00af\"");
  // Printf directives pass through unchanged, so the escaper gives '%' no meaning of its own.
  EXPECT_EQ(jsonString("%s%d"), "\"%s%d\"");
  // Relative names stay relative to where the run started; absolute ones are file URIs, which
  // need no base.
  const struct {
    // The file name as passed to uriReference.
    const char* name;
    // The exact reference it must return.
    const char* uri;
  } uris[] = {
      {"src\\gui\\Win dow.asm", "src/gui/Win%20dow.asm"},
      {"C:x#1%.asm", "C%3Ax%231%25.asm"},
      {"C:\\x#1%.asm", "file:///C:/x%231%25.asm"},
      {"Z:\\tmp\\a b.asm", "file:///Z:/tmp/a%20b.asm"},
      {"/abs/dir/main.asm", "file:///abs/dir/main.asm"},
      {"//abs/x:y.asm", "file:///abs/x%3Ay.asm"},
      {"\\\\server\\share\\x.asm", "file://server/share/x.asm"},
      {"\\masm32\\include\\windows.inc", "file:///masm32/include/windows.inc"},
      {"/", "file:///"},
  };
  // Traced: "C:x#1%.asm" has no slash after the drive, so it stays relative with ':', '#' and '%'
  // percent-encoded. "C:\x#1%.asm" becomes a file URI with forward slashes. A leading "\\" gives a
  // host, but a leading "//" does not.
  for (const auto& c : uris)
    EXPECT_EQ(uriReference(c.name), c.uri) << c.name;
  // Data escaping encodes only '%', CR and LF; ':' and ',' stay as written.
  EXPECT_EQ(workflowData("50%\r\nnext: a,b"), "50%25%0D%0Anext: a,b");
  // Property escaping also encodes ':' and ',', on top of '%'.
  EXPECT_EQ(workflowProperty("a:b,c%"), "a%3Ab%2Cc%25");
  // With '\0' only control characters are escaped, as uppercase \xHH including 0x7F; '(', ':' and
  // the backslash in "C:\x" are left alone.
  EXPECT_EQ(lineFormatText("a\nb\r\t\x7f(9) C:\\x:9", '\0'), "a\\x0Ab\\x0D\\x09\\x7F(9) C:\\x:9");
  // Only a '(' that opens digits closed by ')' or ',' is escaped; "(y)" and the unclosed "(9 f("
  // stay as they are.
  EXPECT_EQ(lineFormatText("x(9) (1,2) (y) (9 f(", '('), "x\\x289) \\x281,2) (y) (9 f(");
  // Only a ':' followed by digits and another ':' is escaped. "C:\x:" has no digits, and ":12" at
  // the end has no closing colon.
  EXPECT_EQ(lineFormatText("a:9: C:\\x: a.asm:12", ':'), "a\\x3A9: C:\\x: a.asm:12");
}

// Names that hold a line feed, or what reads as a location, give one diagnostic a line and no
// location but the real one.
TEST(Diagnostics, NamesForgeNoLocationInTheLineFormats) {
  MemoryFileSystem files;
  // The name itself holds a line feed and a fake location; the content's one unreferenced label
  // gives this file its single diagnostic.
  files.add("evil\nforged.asm(7): error DS001: x", "lost:\n");
  // Both includes name missing files whose names read as locations, so each gives one cannot-open
  // diagnostic whose message carries the fake location.
  files.add("main.asm", "include gone(9): error DS001: p.inc\ninclude gone:9: error: p.inc\n");
  const std::vector<std::string> names = {"evil\nforged.asm(7): error DS001: x", "main.asm"};
  const struct {
    const char* format;
    std::regex location;
  } cases[] = {
      {"--format=msvc", std::regex(R"(\(\d+\): (warning|error) )")},
      {"--format=gnu", std::regex(R"(:\d+: (warning|error): )")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {c.format, "--masm"};
    args.insert(args.end(), names.begin(), names.end());
    const RunResult run = runInMemory(files, args);
    const Lines lines = linesOf(run.output);
    // One label warning for the oddly named file plus two missing-include warnings for main.asm.
    EXPECT_EQ(lines.size(), 3u) << run.output;
    // The file name stands first as it is, control characters aside: a matcher takes the
    // location from the end of the file name part (MSBuild's takes the last one that fits).
    const std::string shownName = "evil\\x0Aforged.asm(7): error DS001: x";
    for (std::string line : lines) {
      // Stripping the shown name first keeps its embedded "(7): error" from counting, so what is
      // left must hold exactly the one real location.
      if (line.rfind(shownName, 0) == 0) line.erase(0, shownName.size());
      // Counts non-overlapping matches as the distance from the first regex iterator to the end
      // iterator.
      const auto found = std::distance(std::sregex_iterator(line.begin(), line.end(), c.location),
                                       std::sregex_iterator());
      EXPECT_EQ(found, 1) << c.format << ": " << line;
    }
  }
}

// Each test adds its files to the shared in-memory file system; run then passes them with the
// given arguments.
class ReportSwitchesTest : public testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return runInMemory(files, args); }

  MemoryFileSystem files;
};

TEST_F(ReportSwitchesTest, LineFormatsMatchWhatEditorsParse) {
  // Each line gives one finding: an unreferenced label, procedure, local and global, and a missing
  // include.
  files.add("main.asm", "retry:\nP proc\nLOCAL unused:DWORD\nP endp\ng dd 0\ninclude gone.inc\n");
  // MSBuild's canonical diagnostic, and GCC's.
  const std::regex msvc(R"(^[^(]+(\(\d+\))?: (warning|error) DS\d{3}: .+$)");
  const std::regex gnu(R"(^[^:]+(:\d+)?: (warning|error): .+ \[DS\d{3}\]$)");
  const RunResult msvcRun = run({"--format=msvc", "main.asm"});
  EXPECT_EQ(linesOf(msvcRun.output),
            (Lines{"main.asm(1): warning DS003: label 'retry' is never referenced",
                   "main.asm(2): warning DS001: procedure 'P' is never referenced",
                   "main.asm(5): warning DS002: global variable 'g' is never referenced",
                   "main.asm(3): warning DS004: local variable 'unused' of procedure 'P' is never "
                   "referenced",
                   "main.asm(6): warning DS005: cannot open include file 'gone.inc': it does not "
                   "exist"}));
  for (const std::string& line : linesOf(msvcRun.output))
    EXPECT_TRUE(std::regex_match(line, msvc)) << line;
  EXPECT_EQ(msvcRun.status, 4);
  // "--format gnu" is given as two arguments; with --strict the missing include is reported as an
  // error.
  const RunResult gnuRun = run({"--format", "gnu", "--strict", "main.asm"});
  for (const std::string& line : linesOf(gnuRun.output))
    EXPECT_TRUE(std::regex_match(line, gnu)) << line;
  EXPECT_NE(gnuRun.output.find("main.asm:6: error: cannot open include file 'gone.inc': it does "
                               "not exist [DS005]"),
            std::string::npos);
}

TEST_F(ReportSwitchesTest, SarifLocatesEveryResultAndReportsUnreadableFilesAsNotifications) {
  // An absolute path, so every URI in the output is a file URI.
  files.add("/proj/main.asm", "retry:\ninclude gone.inc\n");
  const std::string notifications =
      "\"toolExecutionNotifications\":["
      "{\"level\":\"%\",\"message\":{\"text\":\"cannot open source file 'missing.asm': it does not "
      "exist\"},"
      "\"descriptor\":{\"id\":\"DS005\",\"index\":0}},"
      "{\"level\":\"%\",\"message\":{\"text\":\"cannot open include file 'gone.inc': it does not "
      "exist\"},"
      "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":"
      "\"file:///proj/main.asm\"},\"region\":{\"startLine\":2}}}],"
      "\"descriptor\":{\"id\":\"DS005\",\"index\":0}}]}]";
  // ruleIndex 2 is DS003's position in the rule list checked at the end (DS001, DS002, DS003). The
  // unreadable include is a notification only, not a result.
  const std::string results =
      "\"results\":[{\"ruleId\":\"DS003\",\"ruleIndex\":2,\"level\":\"warning\","
      "\"message\":{\"text\":\"label 'retry' is never referenced\"},\"locations\":[{"
      "\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"file:///proj/main.asm\"},"
      "\"region\":{\"startLine\":1}}}]}]}]}\n";
  for (const bool strict : {false, true}) {
    std::vector<std::string> args = {"--format=sarif", "/proj/main.asm", "missing.asm"};
    if (strict) args.push_back("--strict");
    const std::string sarif = run(args).output;
    std::string expected = std::string("\"invocations\":[{\"executionSuccessful\":") +
                           (strict ? "false," : "true,") + notifications + "," + results;
    // Each search starts from the beginning again; this ends because neither replacement contains
    // a '%'.
    for (size_t at; (at = expected.find('%')) != std::string::npos;)
      expected.replace(at, 1, strict ? "error" : "warning");
    // Stops the test before the subtraction below could wrap and make substr throw.
    ASSERT_GE(sarif.size(), expected.size());
    EXPECT_EQ(sarif.substr(sarif.size() - expected.size()), expected) << sarif;
    // All URIs are absolute, so no base identifier is needed.
    EXPECT_EQ(sarif.find("uriBaseId"), std::string::npos);
  }
  // A run that analysed nothing is no successful one, however few its results.
  const RunResult nothing = run({"--format=sarif", "@gone.lst"});
  EXPECT_NE(nothing.output.find("\"invocations\":[{\"executionSuccessful\":false,"),
            std::string::npos)
      << nothing.output;
  EXPECT_EQ(nothing.status, -2);
  // Every rule says what its findings mean and what to do about them.
  const std::string sarif = run({"--format=sarif", "/proj/main.asm"}).output;
  // Requires the full description and help texts to run at least 40 characters with no quotes
  // inside.
  const std::regex descriptor(
      R"re(\{"id":"(DS\d{3})","name":"[^"]+","shortDescription":\{"text":"[^"]+"\},)re"
      R"re("fullDescription":\{"text":"[^"]{40,}"\},"help":\{"text":"[^"]{40,}"\}\})re");
  std::string codes;
  for (auto it = std::sregex_iterator(sarif.begin(), sarif.end(), descriptor);
       it != std::sregex_iterator(); ++it)
    codes += (*it)[1].str() + " ";
  // The rule list puts DS006 before DS005.
  EXPECT_EQ(codes, "DS001 DS002 DS003 DS004 DS006 DS005 ");
}

TEST_F(ReportSwitchesTest, StrictRunsFailOnWhatCannotBeRead) {
  files.add("clean.asm", "include gone.inc\n");
  files.add("list.lst", "!gone.types\n");
  // The '!' prefix names a datatypes file, both on the command line and inside list.lst.
  const std::vector<std::string> args = {"--strict",  "--quiet",   "clean.asm",   "missing.asm",
                                         "@list.lst", "@gone.lst", "!gone2.types"};
  const RunResult strict = run(args);
  EXPECT_EQ(strict.status, 1);
  const std::string dashes(66, '-');
  // The report of a clean run with one file; its closing " All done." line is cut off so that the
  // unreadable-files section can go before it.
  const std::string report = totalAndReport(1, {}, {});
  EXPECT_EQ(strict.output,
            report.substr(0, report.size() - std::string("\n All done.\n").size()) + "\n" + dashes +
                "\n FILES THAT COULD NOT BE READ\n" + dashes +
                "\n FILE: gone.types: it does not exist\n FILE: gone.lst: it does not exist"
                "\n FILE: gone2.types: it does not exist\n FILE: missing.asm: it does not exist"
                "\n FILE: gone.inc (included by clean.asm line 1): it does not exist"
                "\n All done.\n");
  // The same run without --quiet; the JSON entries add each file's kind and, for an include, its
  // includer and line.
  const RunResult json = run({"--strict", "--format=json", "clean.asm", "missing.asm", "@list.lst",
                              "@gone.lst", "!gone2.types"});
  EXPECT_NE(json.output.find(
                "\"unreadable\":[{\"file\":\"gone.types\",\"kind\":\"datatypes\","
                "\"reason\":\"it does not exist\"},{\"file\":\"gone.lst\",\"kind\":\"list\","
                "\"reason\":\"it does not exist\"},{\"file\":\"gone2.types\",\"kind\":"
                "\"datatypes\",\"reason\":\"it does not exist\"},{\"file\":\"missing.asm\","
                "\"kind\":\"source\",\"reason\":\"it does not exist\"},{\"file\":\"gone.inc\","
                "\"kind\":\"source\",\"includedBy\":\"clean.asm\",\"line\":1,\"reason\":"
                "\"it does not exist\"}]"),
            std::string::npos)
      << json.output;
  EXPECT_EQ(json.status, 1);
  // Without --strict the same run reads as clean, as it always has.
  EXPECT_EQ(run({"clean.asm", "missing.asm"}).status, 0);
}

TEST_F(ReportSwitchesTest, SuppressionByCommentKeepFileAndExports) {
  // Hook is kept by its comment, Old by name, table by main.asm:9; DllEntry and Other are left to
  // the exports.
  files.add("main.asm",
            "Hook proc ; deadsym: keep (called by the loader)\nHook endp\n"
            "Old proc\nOld endp\nOther proc\nOther endp\nDllEntry proc\nDllEntry endp\n"
            "table dd 0\n");
  // "sub\main.asm:Other" names a different file, so it keeps nothing even though Other is
  // unreferenced.
  files.add("keep.txt", "; known\nOld\nmain.asm:9\nGone\nsub\\main.asm:Other\n");
  files.add("lib.def", "LIBRARY x\nEXPORTS\n  DllEntry @1\n  Alias=Other\n");
  const RunResult kept =
      run({"--keep=keep.txt", "--exports", "lib.def", "--format=gnu", "main.asm"});
  EXPECT_EQ(linesOf(kept.output),
            (Lines{"keep.txt:4: warning: suppression 'Gone' matches nothing [DS006]",
                   "keep.txt:5: warning: suppression 'sub\\main.asm:Other' matches nothing "
                   "[DS006]"}));
  EXPECT_EQ(kept.status, 0);
  // The comment counts only where suppression is on.
  EXPECT_EQ(run({"main.asm"}).status, 5);
  // With no --exports here, the kept count covers only Hook, Old and table, so it is 3.
  const RunResult text = run({"--keep=keep.txt", "--quiet", "main.asm"});
  EXPECT_NE(text.output.find("\n Kept out of the report: 3"), std::string::npos) << text.output;
}

// An entry that cannot keep anything (a line past any number) is a warning at its place; a
// line longer than any read keeps only what it names whole.
TEST_F(ReportSwitchesTest, MalformedAndLongKeepEntries) {
  files.add("main.asm", "Foo proc\nFoo endp\n");
  files.add("b.asm", "Foo proc\nFoo endp\n");
  // More than 1100 characters before "b.asm:Foo", so the entry names a file other than b.asm and
  // leaves b.asm's Foo reported.
  const std::string longEntry = std::string(1100, 'x') + "b.asm:Foo";
  // The first entry's number does not fit any line count. The long entry ends in CRLF, and the
  // warning shows it without the CR.
  files.add("keep.txt", "main.asm:99999999999999999999\n" + longEntry + "\r\nmain.asm:Foo\n");
  const RunResult kept = run({"--keep=keep.txt", "--format=gnu", "main.asm", "b.asm"});
  EXPECT_EQ(
      linesOf(kept.output),
      (Lines{"b.asm:1: warning: procedure 'Foo' is never referenced [DS001]",
             "keep.txt:1: warning: suppression 'main.asm:99999999999999999999' matches "
             "nothing [DS006]",
             "keep.txt:2: warning: suppression '" + longEntry + "' matches nothing [DS006]"}));
  EXPECT_EQ(kept.status, 1);
}

TEST_F(ReportSwitchesTest, ApiHeadersNameWhatUsersOfALibraryCall) {
  files.add("lib.asm",
            "Open proc\nOpen endp\nClose proc\nClose endp\nRead proc\nRead endp\n"
            "Seek proc\nSeek endp\nHidden proc\nHidden endp\nDll PROC EXPORT uses ebx x:DWORD\n"
            "Dll endp\nArg PROC y:DWORD, EXPORT:DWORD\nArg endp\ngErr dd 0\ngMode dd 0\n");
  // A PROTO, an EXTERNDEF list with a language, and an extrn with an alias each make a name used
  // from outside; the commented PROTO in more.inc counts for nothing.
  files.add("inc/lib.inc",
            "Open PROTO :DWORD ; opens\nEXTERNDEF C gErr:DWORD, Close:PROC\n"
            "extrn Read(ReadA):near\n");
  files.add("inc/more.inc", "PUBLIC STDCALL Seek, gMode\n; Hidden PROTO\n");
  // The glob matches both headers, leaving only Hidden, Dll and Arg reported.
  const RunResult api = run({"--format=gnu", "--api=inc/*.inc", "lib.asm"});
  EXPECT_EQ(linesOf(api.output),
            (Lines{"lib.asm:9: warning: procedure 'Hidden' is never referenced [DS001]",
                   "lib.asm:11: warning: procedure 'Dll' is never referenced [DS001]",
                   "lib.asm:13: warning: procedure 'Arg' is never referenced [DS001]"}));
  EXPECT_EQ(api.errors, "");
  // Under --masm a PROC marked EXPORT is called from outside too, and the header's name is
  // matched as file names are there.
  const RunResult masm =
      run({"--format=gnu", "--masm", "--api", "INC/LIB.INC", "--api", "inc/m?re.INC", "lib.asm"});
  EXPECT_EQ(linesOf(masm.output),
            (Lines{"lib.asm:9: warning: procedure 'Hidden' is never referenced [DS001]",
                   "lib.asm:13: warning: procedure 'Arg' is never referenced [DS001]"}))
      << masm.errors;
}

TEST_F(ReportSwitchesTest, ExcludedFilesReferenceButAreNotReported) {
  // Main calls into the excluded file and Spare there calls Main, so only Dead is left
  // unreferenced.
  files.add("main.asm", "Main proc\ncall Inflate\nMain endp\nDead proc\nDead endp\n");
  files.add("extern/zlib/inflate.asm",
            "Inflate proc\ncall Helper\nInflate endp\nUnused proc\nUnused endp\n"
            "Helper proc\nHelper endp\n");
  files.add("extern/util.asm", "Spare proc\ncall Main\nSpare endp\n");
  const Lines ownItems = {"main.asm:4: warning: procedure 'Dead' is never referenced [DS001]"};
  EXPECT_EQ(linesOf(run({"--format=gnu", "--exclude=extern/**", "main.asm",
                         "extern/zlib/inflate.asm", "extern/util.asm"})
                        .output),
            ownItems);
  // A keep file names the folder as well, and says how many it kept.
  files.add("keep.txt", "extern\\**:*\nextern/nothing/**:*\n");
  const RunResult kept = run({"--format=gnu", "--keep=keep.txt", "main.asm",
                              "extern/zlib/inflate.asm", "extern/util.asm"});
  EXPECT_EQ(linesOf(kept.output),
            (Lines{ownItems[0],
                   "keep.txt:2: warning: suppression 'extern/nothing/**:*' matches "
                   "nothing [DS006]"}));
}

// Told in every format as every file that cannot be read is: a warning, and an error where
// --strict fails the run for it.
TEST_F(ReportSwitchesTest, UnreadableSuppressionFilesAreToldInEveryFormat) {
  files.add("a.asm", "A proc\nA endp\n");
  files.add("noexports.def", "LIBRARY a\n");
  const std::string errors =
      "deadsym: warning: cannot open API header 'gone/*.inc': it does not exist\n"
      "deadsym: warning: cannot open keep file 'gone.txt': it does not exist\n";
  // The warnings go to the error stream in the same words whatever the format.
  for (const char* format : {"--format=text", "--format=json", "--format=msvc"}) {
    const RunResult quiet =
        run({format, "--quiet", "--api=gone/*.inc", "--keep=gone.txt", "a.asm"});
    EXPECT_EQ(quiet.errors, errors) << format;
    EXPECT_EQ(quiet.status, 1) << format;
    // --strict fails the run even when nothing is reported.
    const RunResult strict = run({format, "--strict", "--exports=gone.def", "--keep=gone.txt",
                                  "--api=gone.inc", "--exclude=*", "a.asm"});
    EXPECT_EQ(strict.status, 1) << format;
    EXPECT_EQ(strict.errors,
              "deadsym: error: cannot open module-definition file 'gone.def': it does not exist\n"
              "deadsym: error: cannot open API header 'gone.inc': it does not exist\n"
              "deadsym: error: cannot open keep file 'gone.txt': it does not exist\n")
        << format;
  }
  EXPECT_NE(run({"--format=json", "--api=x.inc", "a.asm"})
                .output.find("\"unreadable\":[{\"file\":\"x.inc\",\"kind\":\"api\",\"reason\":\"it "
                             "does not exist\"}]"),
            std::string::npos);
  // The file opens but holds no EXPORTS section, which is warned about on its own.
  const RunResult def = run({"--quiet", "--exports=noexports.def", "a.asm"});
  EXPECT_EQ(def.errors,
            "deadsym: warning: module-definition file 'noexports.def' has no EXPORTS section: "
            "it exports nothing\n");
  EXPECT_EQ(def.status, 1);
}

TEST_F(ReportSwitchesTest, HelpAndVersion) {
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.find("Usage: deadsym "), 0u);
  // Every help line fits in 80 columns.
  for (const std::string& line : linesOf(help.output))
    EXPECT_LE(line.size(), 80u) << line;
  // --version answers even after a file argument, and no analysis output follows.
  const RunResult version = run({"x.asm", "--version"});
  EXPECT_EQ(version.output, std::string("deadsym ") + kVersion + "\n");
  EXPECT_EQ(version.status, 0);
}

}  // namespace
}  // namespace deadsym
