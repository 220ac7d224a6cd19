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

// A document the editor has open: its absolute name as the editor gave it, and its text.
struct OpenDocument {
  std::string path;
  std::shared_ptr<const std::string> text;
};

class DocumentsOverlay;

// Texts by absolute name ('/' separated, as uri.h makes them), in front of `base` (the disk).
// Relative names are taken from the workspace folder. Where the file system ignores case
// (`ignoreCase`, Windows), names that differ only in case are one document. Used on the
// server's thread only; a run on another thread reads through an overlay() made before it
// starts.
//
// The texts are kept by name with the edit that put each, and an overlay sees, of each name,
// the last text put at or before the edit it was made at: making one copies nothing, so that a
// client opening N documents one after another (each open asks for a run) costs time linear in
// N, not N times N. A name keeps the texts that a live overlay still sees and its last one:
// memory follows the documents, not the edits.
class OpenDocuments {
 public:
  explicit OpenDocuments(FileSystem& base, bool ignoreCase = fileNamesIgnoreCase());
  ~OpenDocuments();
  OpenDocuments(const OpenDocuments&) = delete;
  OpenDocuments& operator=(const OpenDocuments&) = delete;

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
  std::unique_ptr<DocumentsOverlay> overlay() const;

  // What the documents share with their overlays (open_documents.cc).
  struct Store;

 private:
  FileSystem& base_;
  bool ignoreCase_;
  std::string folder_;
  std::shared_ptr<Store> store_;
};

// The open documents in front of the base, as they stood when it was made.
class DocumentsOverlay : public FileSystem {
 public:
  DocumentsOverlay(FileSystem& base, std::string folder, bool ignoreCase,
                   std::shared_ptr<OpenDocuments::Store> store);
  ~DocumentsOverlay() override;
  DocumentsOverlay(const DocumentsOverlay&) = delete;
  DocumentsOverlay& operator=(const DocumentsOverlay&) = delete;

  std::unique_ptr<InputFile> open(const std::string& name) override;
  std::optional<FileVersion> versionOf(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  std::vector<std::string> list(const std::string& dir) override;
  bool isFolder(const std::string& name) override;
  bool isFifo(const std::string& name) override;
  std::string whyNotOpened(const std::string& name) override;

  // The edit that put the open document `name`'s text; nothing for a name no document has.
  std::optional<uint64_t> editOf(const std::string& name) const;

 private:
  struct Seen {
    std::shared_ptr<const OpenDocument> document;
    uint64_t edit = 0;    // the edit that put its text: it tells the text from its others
    uint64_t serial = 0;  // the name's, for an identity where the disk has none
  };
  std::optional<Seen> find(const std::string& path) const;
  FileVersion versionOfDocument(const std::string& path, const Seen& seen) const;

  FileSystem& base_;
  std::string folder_;
  bool ignoreCase_;
  std::shared_ptr<OpenDocuments::Store> store_;
  uint64_t at_ = 0;  // the edit it was made at
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_OPEN_DOCUMENTS_H_
