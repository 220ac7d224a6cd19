// File names written with wildcards, as --api, --exclude and the file part of a keep-file entry
// take them: '*' is any run of characters within one folder name, '?' one such character, '**'
// any run across folders ('dir/**/x.inc' also names dir/x.inc). '/' and '\' are one separator,
// since lists and include lines written on Windows use '\'.
#ifndef DEADSYM_TEXT_GLOB_H_
#define DEADSYM_TEXT_GLOB_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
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

// What the walks of one run's patterns have listed of each folder, so that N patterns over one
// tree list it once: the names in the folder, each with what it is.
class FolderListings {
 public:
  struct Entry {
    std::string name;
    enum Kind : uint8_t { kFile, kFolder, kFifo } kind = kFile;
    std::optional<FileIdentity> identity;  // of a folder, where it can be told
  };
  const std::vector<Entry>& entriesOf(FileSystem& files, const std::string& dir);

 private:
  std::map<std::string, std::vector<Entry>, std::less<>> listed_;
};

// The files whose names match `pattern`, sorted, their folders separated by '/'; the name
// itself when it holds no wildcard. Folders are walked at most kGlobDepth deep below the part
// the pattern names plainly, and each folder once (by its identity, as the server's project
// walk does): links to '.' or a parent lead to a folder already walked and are passed over.
// FIFOs are passed over, as `find -type f` and ripgrep's walk pass them over: opening one waits
// for a writer. `listings`, if given, keeps the folders listed for the run's next pattern.
inline constexpr int kGlobDepth = 32;
std::vector<std::string> expandGlob(FileSystem& files, std::string_view pattern, bool ignoreCase,
                                    FolderListings* listings = nullptr);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_GLOB_H_
