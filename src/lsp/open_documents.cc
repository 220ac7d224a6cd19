#include "lsp/open_documents.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "lsp/uri.h"

namespace deadsym {

namespace {

// The absolute name of `name` in `folder` as names of one file compare.
std::string keyOf(std::string_view folder, std::string_view name, bool ignoreCase) {
  return fileNameKey(absoluteName(folder, name), ignoreCase);
}

using Texts = std::map<std::string, OpenDocument, std::less<>>;

// The open documents in front of the base, as they stood when it was made.
class Overlay : public FileSystem {
 public:
  Overlay(FileSystem& base, std::string folder, bool ignoreCase, Texts texts)
      : base_(base),
        folder_(std::move(folder)),
        ignoreCase_(ignoreCase),
        texts_(std::move(texts)) {}

  std::unique_ptr<InputFile> open(const std::string& name) override {
    const std::string path = absoluteName(folder_, name);
    const auto it = texts_.find(fileNameKey(path, ignoreCase_));
    if (it == texts_.end()) return base_.open(path);
    return sharedTextFile(it->second.text, versionOf(path, it));
  }
  std::optional<FileVersion> versionOf(const std::string& name) override {
    const std::string path = absoluteName(folder_, name);
    const auto it = texts_.find(fileNameKey(path, ignoreCase_));
    if (it == texts_.end()) return base_.versionOf(path);
    return versionOf(path, it);
  }
  std::optional<FileIdentity> identify(const std::string& name) override {
    const std::string path = absoluteName(folder_, name);
    const auto it = texts_.find(fileNameKey(path, ignoreCase_));
    if (it == texts_.end()) return base_.identify(path);
    return identityOf(path, it);
  }
  std::vector<std::string> list(const std::string& dir) override {
    // A document not yet saved is listed in its folder too.
    const std::string folder = absoluteName(folder_, dir);
    std::vector<std::string> names = base_.list(folder);
    const std::string prefix =
        fileNameKey(folder.ends_with('/') ? folder : folder + "/", ignoreCase_);
    for (const auto& [key, document] : texts_) {
      if (!key.starts_with(prefix) || key.find('/', prefix.size()) != std::string::npos) continue;
      // Case folding keeps the length of a name: the key's entry is the name's.
      const std::string entryKey = key.substr(prefix.size());
      const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return fileNameKey(name, ignoreCase_) == entryKey;
      });
      if (!listed) names.push_back(document.path.substr(prefix.size()));
    }
    return names;
  }
  bool isFolder(const std::string& name) override {
    return base_.isFolder(absoluteName(folder_, name));
  }
  std::string whyNotOpened(const std::string& name) override {
    return base_.whyNotOpened(absoluteName(folder_, name));
  }

 private:
  // A text is one version, for the whole run (which may repeat a reading of it) and for the
  // runs after it (which may repeat what the run kept of it). The edit that put it tells it
  // from the document's other texts, and no file on a disk changed at a negative time.
  FileVersion versionOf(const std::string& path, Texts::const_iterator it) {
    return {identityOf(path, it), it->second.text->size(), static_cast<int64_t>(it->second.edit),
            -1};
  }
  // The file's own identity where it is on the disk; otherwise one no disk file has.
  FileIdentity identityOf(const std::string& path, Texts::const_iterator it) {
    if (const std::optional<FileIdentity> onDisk = base_.identify(path)) return *onDisk;
    return FileIdentity{UINT64_MAX, static_cast<uint64_t>(std::distance(texts_.cbegin(), it))};
  }

  FileSystem& base_;
  std::string folder_;
  bool ignoreCase_;
  Texts texts_;
};

}  // namespace

void OpenDocuments::put(const std::string& path, std::string text) {
  texts_[keyOf(folder_, path, ignoreCase_)] = OpenDocument{
      absoluteName(folder_, path), std::make_shared<const std::string>(std::move(text)), ++puts_};
}

void OpenDocuments::remove(const std::string& path) {
  texts_.erase(keyOf(folder_, path, ignoreCase_));
}

std::string OpenDocuments::absolute(std::string_view name) const {
  return absoluteName(folder_, name);
}

std::optional<std::string> OpenDocuments::text(std::string_view name) const {
  const std::string path = absolute(name);
  if (const auto it = texts_.find(fileNameKey(path, ignoreCase_)); it != texts_.end())
    return *it->second.text;
  return readWholeFile(base_, path);
}

std::unique_ptr<FileSystem> OpenDocuments::overlay() const {
  return std::make_unique<Overlay>(base_, folder_, ignoreCase_, texts_);
}

}  // namespace deadsym
