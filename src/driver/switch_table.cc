/*
 * Builds the help text that printHelp writes from three tables: plain arguments, long switches and
 * one environment entry. switchForms gives the spellings each entry is shown under. appendEntry
 * pads those spellings to column 24 and hands the entry's help to wrapped, which fills lines up to
 * 80 columns. The heads, the three tables and the exit-status text are written in that order.
 */
#include "driver/switch_table.h"

#include <algorithm>

namespace deadsym {
namespace {

// These entries have no name, so switchForms splits their `forms` at each ", ": "-v, -V" is shown
// as the two forms "-v" and "-V".
constexpr SwitchEntry kPlainArguments[] = {
    {.forms = "file.asm", .help = "a source file, opened as written"},
    {.forms = "@listfile", .help = "read source file names from listfile, one per line"},
    {.forms = "!datatypefile", .help = "read datatype names from datatypefile, one per line"},
    {.forms = "-v, -V",
     .help = "print every declaration and reference found (only the letter after the dash counts; "
             "any other single-dash switch is reported and ignored)"},
};

// How an entry is spelled follows from its fields: with no value, the name alone; with a
// defaultValue, the bare name and name=VALUE; otherwise name=VALUE and name VALUE.
constexpr SwitchEntry kLongSwitches[] = {
    {.name = "--masm",
     .id = SwitchId::kMasm,
     .help = "read sources as the assembler does: LOCAL items, @@ labels, COMMENT blocks, macros, "
             "continued lines, TYPEDEF and TEXTEQU types, includes looked up, each file read once"},
    {.name = "--include-dir",
     .id = SwitchId::kIncludeDir,
     .value = "DIR",
     .help =
         "look for include files in DIR too, after the folder of the including file (repeatable)"},
    {.name = "--root",
     .id = SwitchId::kRoot,
     .value = "DIR",
     .help = "look for include names from a drive root (\\masm32\\include\\windows.inc, C:\\...) "
             "under DIR"},
    {.name = "--format",
     .id = SwitchId::kFormat,
     .value = "FORMAT",
     .help = "text (the default), msvc, gnu, json, sarif or github"},
    {.name = "--quiet", .id = SwitchId::kQuiet, .help = "print the report and the totals only"},
    {.name = "--strict",
     .id = SwitchId::kStrict,
     .help = "a source, list, datatype or include file that cannot be read fails the run"},
    {.name = "--keep",
     .id = SwitchId::kKeep,
     .value = "FILE",
     .help = "keep the items FILE names out of the report: one a line, as name, file:name or "
             "file:line; a declaring line whose comment says 'deadsym: keep' is kept out too"},
    {.name = "--exports",
     .id = SwitchId::kExports,
     .value = "FILE.def",
     .help = "count the names a module-definition file exports as referenced"},
    {.name = "--api",
     .id = SwitchId::kApi,
     .value = "FILE",
     .help = "count the names a library's header declares with PROTO, EXTERNDEF, EXTERN, EXTRN "
             "or PUBLIC as referenced, and with --masm each PROC marked EXPORT (repeatable; FILE "
             "may hold the wildcards *, ? and **)"},
    {.name = "--exclude",
     .id = SwitchId::kExclude,
     .value = "GLOB",
     .help = "report no item of the files whose names match GLOB (extern/**), though their lines "
             "still reference others (repeatable); the file part of a keep-file entry takes "
             "such globs too (extern/**:*)"},
    {.name = "--each",
     .id = SwitchId::kEach,
     .value = "HOW",
     .defaultValue = "folder",
     .help = "read the sources as separate programs, each with its includes alone, and report "
             "what no program that reads a file references: HOW is folder (the default: the "
             "listed files of one folder are one program), list (each @listfile is one) or "
             "file (each listed file is one); a listed file that another includes is read with "
             "its includers only"},
    {.name = "--reach",
     .id = SwitchId::kReach,
     .help = "with --masm's reading: report every item that no chain of references from an "
             "entry point reaches (END's name, --entry, --api and --exports names, kept items, "
             "and what code outside any procedure names), with the dead items that alone use it"},
    {.name = "--entry",
     .id = SwitchId::kEntry,
     .value = "NAME",
     .help = "with --reach: NAME is an entry point too, as a linker's /entry: (repeatable)"},
    {.name = "--why",
     .id = SwitchId::kWhy,
     .value = "NAME",
     .help = "with --reach: instead of the report, print for each item named NAME the shortest "
             "chain of references from an entry point to it, or the dead items that alone use "
             "it (repeatable; status 0 when every one is live, 1 otherwise)"},
    {.name = "--help", .id = SwitchId::kHelp, .help = "print this text and exit"},
    {.name = "--version", .id = SwitchId::kVersion, .help = "print the version and exit"},
    {.name = "--lsp",
     .id = SwitchId::kLsp,
     .help = "as the first argument: serve the Language Server Protocol on standard input and "
             "output, so that an editor shows the unreferenced items of the workspace folder as "
             "its sources are typed (its command line from the file .deadsym there, one argument "
             "a line; else --masm and every .asm file under it)"},
};

constexpr std::string_view kHelpHead =
    "Usage: deadsym [SWITCH ...] [-v] [@listfile] [!datatypefile] file.asm ...\n"
    "Lists the procedures, labels and variables that MASM sources declare and never\n"
    "reference, each with its file and line. Arguments may stand in any order.\n";
constexpr std::string_view kSwitchesHead =
    "\nSwitches (a value after '=' or as the next argument, one that may be left out,\n"
    "as --each's, after '=' only; an unknown switch or value is an error):\n";
// Shown through its `forms`, as the plain arguments are, under its own heading.
constexpr SwitchEntry kEnvironment = {
    .forms = "INCLUDE",
    .help =
        "with --masm, --include-dir or --root: more folders to look for include files in, "
        "separated by ';' (and by ':' on POSIX systems)"};
constexpr std::string_view kExitStatus =
    "Exit status: the number of items reported (253 for 253 or more; on Windows, the full "
    "count); 254 (-2 on Windows) when no source file is named or, under a switch of ours, none "
    "could be read, or a switch or a value is not known; 255 (-1) without arguments; 255 (-3) "
    "when the output cannot be written or memory runs out.";

// Where the help texts start, and how wide the lines may be.
constexpr size_t kHelpColumn = 24;
constexpr size_t kLineWidth = 80;

// `text` in lines that start at column `indent` (the caller has filled the first line up to
// there) and end within the line width.
std::string wrapped(std::string_view text, size_t indent) {
  std::string lines;
  size_t column = indent;
  while (!text.empty()) {
    // A word ends at the next single space, or at the end of the text when no space is left.
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // Clamped so that the last word, which has no space after it, empties the text rather than
    // stepping past its end.
    text.remove_prefix(std::min(end + 1, text.size()));
    // A word moves to a new line only when one is already on this one. A word wider than the 56
    // columns after the help column therefore still stands whole on a line and runs past the
    // width.
    if (column > indent && column + 1 + word.size() > kLineWidth) {
      // The continuation line is indented to `indent` with spaces, so help text lines up under its
      // column.
      lines += "\n" + std::string(indent, ' ');
      column = indent;
    }
    // Words after the first on a line are joined by one space. Example: at column 24, "a" then
    // "source" give column 25, then 32.
    if (column > indent) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
  }
  // Each wrapped text ends its last line itself, so entries follow one another without a
  // separator.
  return lines + "\n";
}

void appendEntry(const SwitchEntry& entry, std::string& help) {
  // Two spaces indent each entry. Once a form has been added, the line is longer than those two
  // spaces, so a ", " goes before each later form.
  std::string line = "  ";
  for (const std::string& form : switchForms(entry))
    line += (line.size() > 2 ? ", " : "") + form;
  // Forms too long for their column stand on a line of their own.
  if (line.size() < kHelpColumn) {
    // Short forms are padded so the help begins at column 24. Example: "  --quiet" is 9 wide, so
    // 15 spaces are added.
    line.resize(kHelpColumn, ' ');
  } else {
    // A line exactly 24 wide comes here too, so the help never touches the last form. Example: "
    // --exports=FILE.def, --exports FILE.def" is 40 wide, so its help starts on the next line.
    line += "\n" + std::string(kHelpColumn, ' ');
  }
  help += line + wrapped(entry.help, kHelpColumn);
}

}  // namespace

std::span<const SwitchEntry> longSwitchTable() {
  return kLongSwitches;
}

std::span<const SwitchEntry> plainArgumentTable() {
  return kPlainArguments;
}

std::vector<std::string> switchForms(const SwitchEntry& entry) {
  std::vector<std::string> forms;
  // A plain entry, or the environment entry, as its name is empty.
  if (entry.name.empty()) {
    std::string_view rest = entry.forms;
    while (!rest.empty()) {
      const size_t comma = std::min(rest.find(", "), rest.size());
      forms.emplace_back(rest.substr(0, comma));
      rest.remove_prefix(std::min(comma + 2, rest.size()));
    }
  } else if (entry.value.empty()) {
    forms.emplace_back(entry.name);
  } else if (!entry.defaultValue.empty()) {
    forms.emplace_back(entry.name);
    forms.push_back(std::string(entry.name) + "=" + std::string(entry.value));
  } else {
    forms.push_back(std::string(entry.name) + "=" + std::string(entry.value));
    forms.push_back(std::string(entry.name) + " " + std::string(entry.value));
  }
  return forms;
}

// The whole text is put together first and then printed in one call.
void printHelp(Output& out) {
  std::string help(kHelpHead);
  help += "\nArguments:\n";
  for (const SwitchEntry& entry : kPlainArguments)
    appendEntry(entry, help);
  help += kSwitchesHead;
  for (const SwitchEntry& entry : kLongSwitches)
    appendEntry(entry, help);
  help += "\nEnvironment:\n";
  appendEntry(kEnvironment, help);
  // The exit-status text has no form column, so it wraps from column 0.
  help += "\n" + wrapped(kExitStatus, 0);
  // Passed as an argument to "%s", so a '%' in any help text is printed as it stands rather than
  // read as a format.
  out.print("%s", help);
}

}  // namespace deadsym
