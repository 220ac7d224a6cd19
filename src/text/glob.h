// File names written with wildcards, as --api, --exclude and the file part of a keep-file entry
// take them: '*' is any run of characters within one folder name, '?' one such character, '**'
// any run across folders ('dir/**/x.inc' also names dir/x.inc). '/' and '\' are one separator,
// since lists and include lines written on Windows use '\'.
#ifndef DEADSYM_TEXT_GLOB_H_
#define DEADSYM_TEXT_GLOB_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/file_system.h"

namespace deadsym {

// Whether `pattern` holds a wildcard.
bool hasWildcard(std::string_view pattern);

// Whether `name` matches `pattern` whole. With `ignoreCase` (file names under --masm, as on the
// assembler's own system) the letters A to Z match either case; a drive letter ('C:') always
// does.
bool globMatches(std::string_view pattern, std::string_view name, bool ignoreCase);

// Whether `name`, or a trailing part of it that begins after a separator, matches `pattern`:
// 'extern/**' matches 'extern\zlib\a.asm' and '..\app\extern\zlib\a.asm'.
bool globMatchesTail(std::string_view pattern, std::string_view name, bool ignoreCase);

// The files whose names match `pattern`, sorted, their folders separated by '/'; the name
// itself when it holds no wildcard. Folders are walked at most kGlobDepth deep below the part
// the pattern names plainly, so that a folder linked into itself ends the walk.
inline constexpr int kGlobDepth = 32;
std::vector<std::string> expandGlob(FileSystem& files, std::string_view pattern, bool ignoreCase);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_GLOB_H_
