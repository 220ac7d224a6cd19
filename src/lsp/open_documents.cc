#include "lsp/open_documents.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "lsp/uri.h"

namespace deadsym {

namespace {

using Texts = std::map<std::string, std::shared_ptr<const std::string>, std::less<>>;

// The open documents in front of the base, as they stood when it was made.
class Overlay : public FileSystem {
 public:
  Overlay(FileSystem& base, std::string folder, Texts texts)
      : base_(base), folder_(std::move(folder)), texts_(std::move(texts)) {}

  std::unique_ptr<InputFile> open(const std::string& name) override {
    const std::string path = absoluteName(folder_, name);
    const auto it = texts_.find(path);
    if (it == texts_.end()) return base_.open(path);
    // A document is one version for the whole run: the run may repeat a reading of it.
    const FileVersion version{identityOf(path, it), it->second->size(), 0, 0};
    return sharedTextFile(it->second, version);
  }
  std::optional<FileIdentity> identify(const std::string& name) override {
    const std::string path = absoluteName(folder_, name);
    const auto it = texts_.find(path);
    if (it == texts_.end()) return base_.identify(path);
    return identityOf(path, it);
  }
  std::vector<std::string> list(const std::string& dir) override {
    // A document not yet saved is listed in its folder too.
    const std::string folder = absoluteName(folder_, dir);
    std::vector<std::string> names = base_.list(folder);
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const auto& [path, text] : texts_) {
      if (!path.starts_with(prefix)) continue;
      std::string entry = path.substr(prefix.size());
      if (entry.find('/') != std::string::npos) continue;
      if (std::find(names.begin(), names.end(), entry) == names.end())
        names.push_back(std::move(entry));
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
  // The file's own identity where it is on the disk; otherwise one no disk file has.
  FileIdentity identityOf(const std::string& path, Texts::const_iterator it) {
    if (const std::optional<FileIdentity> onDisk = base_.identify(path)) return *onDisk;
    return FileIdentity{UINT64_MAX, static_cast<uint64_t>(std::distance(texts_.cbegin(), it))};
  }

  FileSystem& base_;
  std::string folder_;
  Texts texts_;
};

}  // namespace

void OpenDocuments::put(const std::string& path, std::string text) {
  texts_[path] = std::make_shared<const std::string>(std::move(text));
}

void OpenDocuments::remove(const std::string& path) {
  texts_.erase(path);
}

bool OpenDocuments::isOpen(const std::string& path) const {
  return texts_.contains(path);
}

std::string OpenDocuments::absolute(std::string_view name) const {
  return absoluteName(folder_, name);
}

std::optional<std::string> OpenDocuments::text(std::string_view name) const {
  const std::string path = absolute(name);
  if (const auto it = texts_.find(path); it != texts_.end()) return *it->second;
  const std::unique_ptr<InputFile> file = base_.open(path);
  if (file == nullptr) return std::nullopt;
  std::string text;
  char chunk[1 << 14];
  while (const size_t count = file->read(chunk, sizeof chunk))
    text.append(chunk, count);
  return text;
}

std::unique_ptr<FileSystem> OpenDocuments::overlay() const {
  return std::make_unique<Overlay>(base_, folder_, texts_);
}

}  // namespace deadsym
