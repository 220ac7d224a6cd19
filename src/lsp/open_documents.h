// The documents the editor has open, whose texts stand in for the files on disk: the runs read
// sources through them, and the request handlers read a file's current text from them.
#ifndef DEADSYM_LSP_OPEN_DOCUMENTS_H_
#define DEADSYM_LSP_OPEN_DOCUMENTS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/file_system.h"
#include "text/platform.h"

namespace deadsym {

// A document the editor has open: its absolute name as the editor gave it, its text, and
// which put() of the documents gave it that text.
struct OpenDocument {
  std::string path;
  std::shared_ptr<const std::string> text;
  uint64_t edit = 0;
};

// Texts by absolute name ('/' separated, as uri.h makes them), in front of `base` (the disk).
// Relative names are taken from the workspace folder. Where the file system ignores case
// (`ignoreCase`, Windows), names that differ only in case are one document. Used on the
// server's thread only; a run on another thread reads through an overlay() made before it
// starts.
class OpenDocuments {
 public:
  explicit OpenDocuments(FileSystem& base, bool ignoreCase = fileNamesIgnoreCase())
      : base_(base), ignoreCase_(ignoreCase) {}

  // The folder relative names are read from; the working folder until set.
  void setFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& folder() const { return folder_; }

  // didOpen and didChange (the whole text), didClose.
  void put(const std::string& path, std::string text);
  void remove(const std::string& path);

  // The absolute name of `name`: itself if absolute, else in the folder.
  std::string absolute(std::string_view name) const;
  // The current text of `name`: the open document's, else the file's; nothing if neither can
  // be read.
  std::optional<std::string> text(std::string_view name) const;

  // A file system that reads the texts as they stand now (later edits leave it as it is),
  // relative names from the folder, the rest from the base. It must not outlive this object's
  // base.
  std::unique_ptr<FileSystem> overlay() const;

 private:
  // By fileNameKey of the absolute name.
  using Texts = std::map<std::string, OpenDocument, std::less<>>;

  FileSystem& base_;
  bool ignoreCase_;
  std::string folder_;
  Texts texts_;
  uint64_t puts_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_OPEN_DOCUMENTS_H_
