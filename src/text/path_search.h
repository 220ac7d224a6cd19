// Finding an include file the way the assembler does: as written, beside the file that
// includes it, in the include folders; '\' and '/' both separate folders, and on POSIX systems
// a name that is missing as spelt is matched without regard to case, as Windows file systems
// match it.
#ifndef DEADSYM_TEXT_PATH_SEARCH_H_
#define DEADSYM_TEXT_PATH_SEARCH_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/file_system.h"

namespace deadsym {

struct IncludeFolders {
  std::vector<std::string> includeDirs;      // searched in order, after the includer's folder
  std::vector<std::string> environmentDirs;  // then these
  std::string root;  // where a name that starts at a drive root ('\masm32\...') is looked for
};

class PathSearch {
 public:
  // `files` must outlive the search.
  PathSearch(FileSystem& files, IncludeFolders folders);

  // The name under which the file that `written` names (quotes or angle brackets around it
  // removed) can be opened, looked for in turn as written, in the folder of `includer`, in the
  // folder of `module` (the file being assembled, where the assembler runs: a header's own
  // includes are often written from there), in each include folder and, for a name from a
  // drive root, under the root. `written` itself when it is found nowhere.
  std::string find(std::string_view written, std::string_view includer,
                   std::string_view module = {});

  // What find() answers, with the identity of the file found (nothing when no file answers).
  // The answers are kept for the run and for the copies of the search it makes: the modules
  // of a project, and the programs of a collection, name the same headers from the same
  // folders again and again, and each lookup asks the file system about every place tried.
  struct Found {
    std::string name;
    std::optional<FileIdentity> identity;
  };
  const Found& findInclude(std::string_view written, std::string_view includer,
                           std::string_view module = {});

  // The name under which the file `written` (a name from the command line or a list file)
  // can be opened: as written, with '\' as a separator, or matched without regard to case.
  // `written` itself when none opens.
  std::string locate(std::string_view written);

 private:
  // Whether `path` is a file that may be opened: a folder of the same name is passed by, and
  // the search goes on to the next place.
  bool exists(const std::string& path);
  // `path` with each component matched in its folder without regard to case; empty if one
  // is missing.
  std::string matchCase(const std::string& path);
  // The entries of the folder `dir` by their names with a to z folded to A to Z, each list in
  // the folder's order. Each folder is read once a run, however many paths lead to it, and
  // however many copies of the search the run makes (a collection's programs take one each).
  using Listing = std::unordered_map<std::string, std::vector<std::string>>;
  const Listing& listing(const std::string& dir);

  FileSystem& files_;
  IncludeFolders folders_;
  // Folders read so far, by the paths they were asked for under, and by what they are where the
  // file system tells: the modules of a project in folders of their own that include
  // '..\inc\x.inc' reach one folder by as many paths as there are modules, and reading it
  // again for each cost time and memory that grew with their square. With them, the answers
  // of findInclude() by the name written and the includer's and module's folders. Shared by the
  // copies of the search, used by one thread at a time.
  struct FoldersRead {
    std::map<std::string, const Listing*> byPath;
    std::map<FileIdentity, Listing> byIdentity;
    std::map<std::string, Listing> unidentified;
    std::unordered_map<std::string, Found> found;
  };
  std::shared_ptr<FoldersRead> read_ = std::make_shared<FoldersRead>();
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_PATH_SEARCH_H_
