// What the client was last sent, file by file, and what each list was made from. After a run,
// a file whose reported items and text are as they were when its list was sent is neither read
// nor sent again: most edits change one file's items, and making every file's list again read
// the whole project a second time.
#ifndef DEADSYM_LSP_PUBLISHED_FILES_H_
#define DEADSYM_LSP_PUBLISHED_FILES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver/run_record.h"
#include "lsp/snapshot.h"
#include "text/platform.h"

namespace deadsym {

// Which text of a file a list was made from: an open document by the edit that last put its
// text, a file on disk by its version. A file whose version cannot be told is never taken as
// unchanged.
struct FileStamp {
  uint64_t edit = 0;  // the open document's last edit; 0 for a file on disk
  std::optional<FileVersion> version;
  bool known() const { return edit != 0 || version.has_value(); }
  bool operator==(const FileStamp&) const = default;
};

// What a run reported in one file: its items and the includes it could not read.
struct FileItems {
  std::vector<Declaration> items;
  std::vector<UnreadableSource> unreadable;
  bool operator==(const FileItems&) const = default;
};

// The reported items of `snapshot` by absolute file name, as the diagnostics are made from
// them (fileDiagnostics).
std::map<std::string, FileItems> itemsByFile(const Snapshot& snapshot);

// Used on one thread (the analysis thread).
class PublishedFiles {
 public:
  // The files whose lists must be made again after a run that reported `now`: those whose
  // items or stamp differ from what their sent list was made from, and those that were sent a
  // list and have no items now.
  std::set<std::string> toMake(const std::map<std::string, FileItems>& now,
                               const std::function<FileStamp(const std::string&)>& stampOf);

  // Notes that `path`, which toMake() chose, was given `list` (as dumped), made from `items`.
  // False when the client has that list already, or none and an empty one is made: there is
  // nothing to send.
  bool sent(const std::string& path, std::string list, FileItems items);

  // The client may have no list of `path` (it opened the file, and some clients drop the
  // lists of files not open): the next list made for it is sent even if unchanged. (A list
  // sent is never empty text, so none equals the one forgotten.)
  void forget(const std::string& path) {
    if (const auto it = sent_.find(path); it != sent_.end()) it->second.list.clear();
  }

 private:
  struct Sent {
    std::string list;
    FileItems items;
    FileStamp stamp;
  };
  std::map<std::string, Sent> sent_;
  std::map<std::string, FileStamp> stamps_;  // of the files toMake() last chose
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_PUBLISHED_FILES_H_
