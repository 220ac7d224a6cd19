#include <string>
#include <utility>
#include <vector>

#include "analysis/reading_notes.h"
#include "driver/run.h"
#include "gtest/gtest.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Runs the list of long.asm, then `files` (an empty text names a file added before), then
// `missing` files that do not exist, and checks that the run is that of reading every file in
// every pass.
void expectAsRead(const char* what, const Files& files, size_t missing,
                  const std::vector<std::vector<std::string>>& argsList) {
  std::vector<std::string> names = {"long.asm"};
  for (const auto& [name, text] : files)
    names.push_back(name);
  for (size_t k = 0; k < missing; ++k)
    names.push_back("missing" + std::to_string(k) + ".asm");
  std::string list;
  for (const std::string& name : names)
    list += name + "\n";
  for (const std::vector<std::string>& args : argsList) {
    MemoryFileSystem plain;
    plain.add("long.asm", "gLong DWORD 0\nLongProc PROC\nLongProc ENDP\n");
    for (const auto& [name, text] : files) {
      if (!text.empty()) plain.add(name, text);
    }
    plain.add("list.lst", list);
    RunOptions read;
    read.files = &plain;
    read.readEveryPass = true;
    read.matching.testEveryRecord = true;
    const RunResult expected = runWithOptions(args, read);
    RunOptions noted;
    noted.files = &plain;
    noted.twoThreadLines = 0;
    const RunResult result = runWithOptions(args, noted);
    EXPECT_EQ(result.output, expected.output) << what << ", " << args.back();
    EXPECT_EQ(result.status, expected.status) << what << ", " << args.back();
  }
}

// What pass 1 notes of a file, and repeats for a later reading of it, must make the run that of
// reading every file in every pass, with includes followed at their place in the list,
// structure depths and datatypes carried across files, and aliases learned by pass 2.
TEST(PassOne, NotesActAsReadingTheFiles) {
  struct Case {
    const char* what;
    Files files;
    size_t missing;
  };
  const Case cases[] = {
      {"includes: of a file on the list, of a file not on it, of itself, of a missing file",
       {{"a.asm", "include inc.inc\ninclude b.asm\ngA DWORD 0\nmov eax, gInc\n"},
        {"b.asm", "include b.asm\ngB DWORD 0\ninclude nowhere.inc\ninclude ./b.asm\n"},
        {"c.asm", "INCLUDE inc.inc\ncall IncProc\n"},
        {"inc.inc", "gInc DWORD 0\nIncProc PROC\nIncProc ENDP\n"}},
       0},
      {"structures opened in one file and closed in another, or left open; datatypes across "
       "files",
       {{"s.asm", "POINT STRUCT\nx DWORD ?\n"},
        {"t.asm", "y DWORD ?\nPOINT ENDS\ngP POINT <>\ngAfter DWORD 0\n"},
        {"u.asm", "gEarly RECT <>\n"},
        {"v.asm", "RECT STRUC\nleft DWORD ?\nRECT ENDS\nENDS\nENDS\n"},
        {"w.asm", "gW RECT <>\nLeftOpen STRUCT\n"}},
       0},
      {"aliases learned in pass 2 from the notes, a file named twice, missing files",
       {{"e.asm", "MYINT EQU DWORD\nOTHER = MYINT\n"},
        {"f.asm", "gF MYINT 0\ngO OTHER 0\n"},
        {"e.asm", ""},
        {"g.asm", "LATE EQU <BYTE>\ngL LATE 0\n"}},
       2},
      // Structures opened in a COMMENT block are closed there too, so that the plain runs,
      // which see no COMMENT, end at depth 0 as well and declare globals.
      {"--masm: COMMENT blocks left open, TYPEDEF, macros",
       {{"m.asm", "PINT TYPEDEF PTR DWORD\nCOMMENT ~\nHidden STRUCT\nHidden ENDS\n"},
        {"n.asm", "~\nM MACRO\nInMacro STRUCT\nInMacro ENDS\nENDM\ngN PINT 0\n"},
        {"o.asm", "include m.asm\nShown STRUCT\nShown ENDS\ngS Shown <>\n"},
        {"z.asm", "COMMENT ~\nAlsoHidden STRUCT\nAlsoHidden ENDS\n"}},
       0},
  };
  for (const Case& c : cases) {
    expectAsRead(c.what, c.files, c.missing,
                 {{"@list.lst"},
                  {"@list.lst", "-v"},
                  {"@list.lst", "--masm"},
                  {"@list.lst", "--format=json"}});
  }
}

// Aliases of the structure `type` that take more than `bytes` bytes of notes.
std::string manyAliases(const std::string& type, size_t bytes) {
  std::string text = type + " STRUCT\n" + type + " ENDS\n";
  for (int k = 0; text.size() <= bytes; ++k)
    text += std::string(900, 'A') + std::to_string(k) + " EQU <" + type + ">\n";
  return text;
}

// Notes given up: those of a file that outgrow their bound, or that would take the run's notes
// past theirs. Then every file is read in every pass.
TEST(PassOne, NotesGivenUpLeaveTheFilesToBeRead) {
  const std::string uses = "gUnused Last ?\ngUsed Last ?\nmov eax, gUsed\n";
  expectAsRead(
      "a file of more aliases than the notes hold",
      {{"big.inc", manyAliases("PT", kReadingNotesBound) + "Last EQU <PT>\n"}, {"c.asm", uses}}, 0,
      {{"@list.lst"}});
  expectAsRead("two files of more aliases together than the notes hold",
               {{"one.inc", manyAliases("PT0", kReadingNotesBound * 2 / 3)},
                {"two.inc", manyAliases("PT1", kReadingNotesBound * 2 / 3) + "Last EQU <PT1>\n"},
                {"c.asm", uses}},
               0, {{"@list.lst"}});
}

}  // namespace
}  // namespace deadsym
