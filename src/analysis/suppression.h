// Keeping known items out of the report: a 'deadsym: keep' comment on the declaring line, keep
// files (--keep=FILE), the names a module-definition file exports (--exports=FILE.def), the
// names a library's headers declare (--api=FILE), and the files of vendored code
// (--exclude=GLOB).
#ifndef DEADSYM_ANALYSIS_SUPPRESSION_H_
#define DEADSYM_ANALYSIS_SUPPRESSION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report.h"
#include "analysis/state.h"
#include "text/file_system.h"

namespace deadsym {

// Whether a source line's comment (from its ';') holds 'deadsym: keep'.
bool asksToKeep(std::string_view rawLine);

// One line of a keep file: 'name', 'file:name' or 'file:line'.
struct KeepEntry {
  std::string_view keepFile;  // the name given to loadKeepFile
  int64_t keepLine = 0;
  std::string text;   // the entry as written
  std::string file;   // empty: any file
  std::string name;   // empty for 'file:line'
  int64_t line = 0;   // for 'file:line'
  bool used = false;  // it kept something
};

// Appends the entries of the keep file `name` (blank lines and ';' comments skipped), which
// view `name`: it must outlive them and the findings they go into. False if it cannot be
// opened.
bool loadKeepFile(FileSystem& files, const std::string& name, std::vector<KeepEntry>& entries);

// Marks the items an entry matches as kept, counts them, and lists the entries that matched
// nothing as stale. A file matches when it is the item's file or a trailing part of its path,
// '\' and '/' alike; a file with wildcards matches as a glob does ('extern/**'), the case of
// letters ignored when `ignoreCase`. The name '*' matches every name.
void applyKeepEntries(std::vector<KeepEntry>& entries, Findings& findings, bool ignoreCase = false);

enum class DefFileRead { kUnreadable, kNoExports, kRead };

// Appends the names a module-definition file exports (the first word of each line under
// EXPORTS, or the internal name of 'name=internal'; a decorated '_name@4' or 'name@4' exports
// name too), or that its '/export NAME' lines export. Tells whether the file could be opened,
// and whether it had an EXPORTS section or such lines.
DefFileRead loadExports(FileSystem& files, const std::string& name,
                        std::vector<std::string>& names);

// Appends the names a header declares for the users of a library: each line 'name PROTO ...',
// and the names of EXTERNDEF, EXTERN, EXTRN and PUBLIC lines (a language type before a name
// skipped, the type after its ':' and an alias in parentheses dropped). False if it cannot be
// opened.
bool loadApiNames(FileSystem& files, const std::string& name, std::vector<std::string>& names);

// Whether the rest of a PROC line, after the word PROC, gives the procedure the EXPORT
// attribute: a word EXPORT before the first parameter.
bool procExports(std::string_view afterProc);

// Takes out of the report the items of files that match one of `globs` (as keep-file files
// match): their lines were read and referenced others, but they are not the project's own. As
// .gitignore patterns do, a pattern names a folder too, and so every file under it ('extern',
// 'extern/' and './extern/**' all exclude 'extern/zlib/a.asm'). Returns the patterns that
// excluded no item, to be told.
std::vector<std::string> excludeFiles(const std::vector<std::string>& globs, bool ignoreCase,
                                      Findings& findings);

// An exported procedure, label or global variable, or one a library's header declares, is
// referenced from outside: it counts one reference more.
void referenceExports(const std::vector<std::string>& names, AnalysisState& state);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_SUPPRESSION_H_
