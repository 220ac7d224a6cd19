#include "lsp/open_documents.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "lsp/uri.h"
#include "text/thread_safety.h"

namespace deadsym {

namespace {

// The absolute name of `name` in `folder` as names of one file compare.
std::string keyOf(std::string_view folder, std::string_view name, bool ignoreCase) {
  return fileNameKey(absoluteName(folder, name), ignoreCase);
}

}  // namespace

struct OpenDocuments::Store {
  // One name's texts, oldest first; a null document is a close.
  struct Version {
    uint64_t edit = 0;
    std::shared_ptr<const OpenDocument> document;
  };
  struct Name {
    uint64_t serial = 0;
    std::vector<Version> versions;
  };

  // The version of `name` an overlay made at edit `at` sees; null where it sees none.
  static const Version* seenAt(const Name& name, uint64_t at) {
    for (size_t i = name.versions.size(); i-- > 0;) {
      if (name.versions[i].edit <= at) return &name.versions[i];
    }
    return nullptr;
  }

  // Drops the versions of `name` that no live overlay sees, but the last.
  void prune(Name& name) REQUIRES(lock) {
    std::vector<Version>& v = name.versions;
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      bool needed = i + 1 == v.size();
      if (!needed) {
        const auto live = overlays.lower_bound(v[i].edit);
        needed = live != overlays.end() && *live < v[i + 1].edit;
      }
      if (needed) v[kept++] = std::move(v[i]);
    }
    v.resize(kept);
  }

  void add(std::string key, std::shared_ptr<const OpenDocument> document) {
    MutexHold hold(lock);
    Name& name = names[std::move(key)];
    if (name.serial == 0) name.serial = ++serials;
    name.versions.push_back({++puts, std::move(document)});
    prune(name);
  }

  Mutex lock;
  std::map<std::string, Name, std::less<>> names GUARDED_BY(lock);  // by fileNameKey
  std::multiset<uint64_t> overlays GUARDED_BY(lock);  // the edits live overlays were made at
  uint64_t puts GUARDED_BY(lock) = 0;
  uint64_t serials GUARDED_BY(lock) = 0;
};

OpenDocuments::OpenDocuments(FileSystem& base, bool ignoreCase)
    : base_(base), ignoreCase_(ignoreCase), store_(std::make_shared<Store>()) {}

OpenDocuments::~OpenDocuments() = default;

void OpenDocuments::put(const std::string& path, std::string text) {
  store_->add(
      keyOf(folder_, path, ignoreCase_),
      std::make_shared<const OpenDocument>(OpenDocument{
          absoluteName(folder_, path), std::make_shared<const std::string>(std::move(text))}));
}

void OpenDocuments::remove(const std::string& path) {
  store_->add(keyOf(folder_, path, ignoreCase_), nullptr);
}

std::string OpenDocuments::absolute(std::string_view name) const {
  return absoluteName(folder_, name);
}

std::optional<std::string> OpenDocuments::text(std::string_view name) const {
  const std::string path = absolute(name);
  {
    MutexHold hold(store_->lock);
    const auto it = store_->names.find(fileNameKey(path, ignoreCase_));
    if (it != store_->names.end() && it->second.versions.back().document != nullptr)
      return *it->second.versions.back().document->text;
  }
  return readWholeFile(base_, path);
}

std::unique_ptr<DocumentsOverlay> OpenDocuments::overlay() const {
  return std::make_unique<DocumentsOverlay>(base_, folder_, ignoreCase_, store_);
}

DocumentsOverlay::DocumentsOverlay(FileSystem& base, std::string folder, bool ignoreCase,
                                   std::shared_ptr<OpenDocuments::Store> store)
    : base_(base), folder_(std::move(folder)), ignoreCase_(ignoreCase), store_(std::move(store)) {
  MutexHold hold(store_->lock);
  at_ = store_->puts;
  store_->overlays.insert(at_);
}

DocumentsOverlay::~DocumentsOverlay() {
  MutexHold hold(store_->lock);
  store_->overlays.erase(store_->overlays.find(at_));
}

std::optional<DocumentsOverlay::Seen> DocumentsOverlay::find(const std::string& path) const {
  MutexHold hold(store_->lock);
  const auto it = store_->names.find(fileNameKey(path, ignoreCase_));
  if (it == store_->names.end()) return std::nullopt;
  const OpenDocuments::Store::Version* version = OpenDocuments::Store::seenAt(it->second, at_);
  if (version == nullptr || version->document == nullptr) return std::nullopt;
  return Seen{version->document, version->edit, it->second.serial};
}

std::unique_ptr<InputFile> DocumentsOverlay::open(const std::string& name) {
  const std::string path = absoluteName(folder_, name);
  const std::optional<Seen> seen = find(path);
  if (!seen) return base_.open(path);
  return sharedTextFile(seen->document->text, versionOfDocument(path, *seen));
}

std::optional<FileVersion> DocumentsOverlay::versionOf(const std::string& name) {
  const std::string path = absoluteName(folder_, name);
  const std::optional<Seen> seen = find(path);
  if (!seen) return base_.versionOf(path);
  return versionOfDocument(path, *seen);
}

std::optional<FileIdentity> DocumentsOverlay::identify(const std::string& name) {
  const std::string path = absoluteName(folder_, name);
  const std::optional<Seen> seen = find(path);
  if (!seen) return base_.identify(path);
  return versionOfDocument(path, *seen).identity;
}

std::vector<std::string> DocumentsOverlay::list(const std::string& dir) {
  // A document not yet saved is listed in its folder too.
  const std::string folder = absoluteName(folder_, dir);
  std::vector<std::string> names = base_.list(folder);
  const std::string prefix =
      fileNameKey(folder.ends_with('/') ? folder : folder + "/", ignoreCase_);
  std::set<std::string> listed;
  for (const std::string& name : names)
    listed.insert(fileNameKey(name, ignoreCase_));
  MutexHold hold(store_->lock);
  for (auto it = store_->names.lower_bound(prefix);
       it != store_->names.end() && it->first.starts_with(prefix); ++it) {
    const std::string& key = it->first;
    if (key.find('/', prefix.size()) != std::string::npos) continue;
    const OpenDocuments::Store::Version* version = OpenDocuments::Store::seenAt(it->second, at_);
    if (version == nullptr || version->document == nullptr) continue;
    // Case folding keeps the length of a name: the key's entry is the name's.
    if (!listed.contains(key.substr(prefix.size())))
      names.push_back(version->document->path.substr(prefix.size()));
  }
  return names;
}

bool DocumentsOverlay::isFolder(const std::string& name) {
  return base_.isFolder(absoluteName(folder_, name));
}

bool DocumentsOverlay::isFifo(const std::string& name) {
  return base_.isFifo(absoluteName(folder_, name));
}

std::string DocumentsOverlay::whyNotOpened(const std::string& name) {
  return base_.whyNotOpened(absoluteName(folder_, name));
}

std::optional<uint64_t> DocumentsOverlay::editOf(const std::string& name) const {
  const std::optional<Seen> seen = find(absoluteName(folder_, name));
  if (!seen) return std::nullopt;
  return seen->edit;
}

// A text is one version, for the whole run (which may repeat a reading of it) and for the runs
// after it (which may repeat what the run kept of it). The edit that put it tells it from the
// document's other texts, and no file on a disk changed at a negative time. The identity is the
// file's own where it is on the disk; otherwise one no disk file has.
FileVersion DocumentsOverlay::versionOfDocument(const std::string& path, const Seen& seen) const {
  FileIdentity identity{UINT64_MAX, seen.serial};
  if (const std::optional<FileIdentity> onDisk = base_.identify(path)) identity = *onDisk;
  return {identity, seen.document->text->size(), static_cast<int64_t>(seen.edit), -1};
}

}  // namespace deadsym
