/*
 * Opens the files a run reads, from disk or from texts held in memory, behind the InputFile
 * interface. DiskFileSystem hands out a DiskFile for a regular file; anything else, such as a
 * pipe, is read whole on its first open and kept under its name, behind keptLock_, so later opens
 * replay the same text. It refuses the run's own output, compared by file identity.
 * MemoryFileSystem keeps each text under its normalised name behind a shared pointer, so a reader
 * opened before a file is replaced keeps reading the old text.
 */
#include "text/file_system.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace deadsym {
namespace {

class DiskFile : public InputFile {
 public:
  explicit DiskFile(FILE* file) : file_(file) {}
  ~DiskFile() override { std::fclose(file_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  size_t read(char* into, size_t size) override { return std::fread(into, 1, size, file_); }
  std::optional<FileVersion> version() const override { return version_; }

 private:
  FILE* file_;
  // Initialised after file_ only because file_ is declared first; swapping the two members would
  // read an unset handle.
  std::optional<FileVersion> version_ = versionOf(file_);
};

// Reads a text held elsewhere, which must outlive it.
class TextFile : public InputFile {
 public:
  explicit TextFile(const std::string& text) : text_(text) {}

  size_t read(char* into, size_t size) override {
    // at_ never passes text_.size(), so this cannot underflow, and a read at the end returns 0.
    const size_t count = std::min(size, text_.size() - at_);
    std::memcpy(into, text_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// A TextFile that shares the ownership of its text, a file of a MemoryFileSystem.
class SharedTextFile : public TextFile {
 public:
  // The base binds to *text before owner_ takes the pointer; the parameter still holds it then,
  // and afterwards owner_ keeps the text alive as long as the reference.
  SharedTextFile(std::shared_ptr<const std::string> text, const FileVersion& version)
      : TextFile(*text), owner_(std::move(text)), version_(version) {}
  std::optional<FileVersion> version() const override { return version_; }

 private:
  std::shared_ptr<const std::string> owner_;
  FileVersion version_;
};

// Reads what is left of `file` whole, or nothing once it passes kKeptTextLimit.
std::optional<std::string> readWhole(FILE* file) {
  std::string text;
  char chunk[1 << 16];
  while (const size_t got = std::fread(chunk, 1, sizeof chunk, file)) {
    // text.size() never exceeds kKeptTextLimit, so the subtraction cannot wrap; a chunk that would
    // carry the total past the limit gives up on the whole text.
    if (got > kKeptTextLimit - text.size()) return std::nullopt;
    text.append(chunk, got);
  }
  return text;
}

}  // namespace

std::string FileSystem::whyNotOpened(const std::string& /*name*/) {
  return "it cannot be opened";
}

std::optional<std::string> readWholeFile(FileSystem& files, const std::string& name) {
  const std::unique_ptr<InputFile> file = files.open(name);
  if (file == nullptr) return std::nullopt;
  std::string text;
  char chunk[1 << 14];
  // Unlike readWhole, no size limit: a read returning 0 is the only end.
  while (const size_t count = file->read(chunk, sizeof chunk))
    text.append(chunk, count);
  return text;
}

DiskFileSystem::DiskFileSystem(FILE* output) {
  // Kept so that open can refuse the run's own output by identity.
  if (output != nullptr) output_ = identityOf(output);
}

DiskFileSystem::~DiskFileSystem() = default;

std::unique_ptr<InputFile> DiskFileSystem::open(const std::string& name) {
  // Looked up before the name is opened again: a FIFO would wait for a second writer.
  {
    const MutexHold hold(keptLock_);
    if (const auto kept = kept_.find(name); kept != kept_.end()) {
      // A stream that was too large to keep has been consumed and cannot be read a second time.
      if (!kept->second.has_value()) return nullptr;
      return std::make_unique<TextFile>(*kept->second);
    }
  }
  FILE* file = openForReading(name);
  if (file == nullptr) return nullptr;
  // Reading the run's own output would analyse what the run is writing.
  if (output_.has_value() && identityOf(file) == output_) {
    std::fclose(file);
    return nullptr;
  }
  if (!isRegularFile(file)) {
    // Read outside the lock; should another thread have kept this name meanwhile, emplace keeps
    // the first entry and that text is handed out.
    Kept text = readWhole(file);
    std::fclose(file);
    const MutexHold hold(keptLock_);
    const Kept& kept = kept_.emplace(name, std::move(text)).first->second;
    if (!kept.has_value()) return nullptr;
    return std::make_unique<TextFile>(*kept);
  }
  return std::make_unique<DiskFile>(file);
}

bool DiskFileSystem::isFolder(const std::string& name) {
  return kindOf(name) == NameKind::kFolder;
}

bool DiskFileSystem::isFifo(const std::string& name) {
  return kindOf(name) == NameKind::kFifo;
}

std::string DiskFileSystem::whyNotOpened(const std::string& name) {
  {
    const MutexHold hold(keptLock_);
    if (const auto kept = kept_.find(name); kept != kept_.end() && !kept->second.has_value()) {
      return "it is larger than " + std::to_string(kKeptTextLimit >> 20) +
             " MiB and can be read only once";
    }
  }
  const NameKind kind = kindOf(name);
  if (kind == NameKind::kFolder) return "it is a folder";
  if (kind == NameKind::kMissing) return "it does not exist";
  // Cleared so that a failure that sets no errno gets the plain message below.
  errno = 0;
  if (FILE* file = openFile(name)) {
    const bool ownOutput = output_.has_value() && identityOf(file) == output_;
    std::fclose(file);
    return ownOutput ? "it is the run's own output" : FileSystem::whyNotOpened(name);
  }
  // The system's own words ("Permission denied", "Too many levels of symbolic links"), as other
  // tools print them, so that a user can search for the message.
  const int error = errno;
  if (error == 0) return "it cannot be opened for reading";
  return std::generic_category().message(error);
}

std::optional<FileIdentity> DiskFileSystem::identify(const std::string& name) {
  return identityOf(name);
}

std::optional<FileVersion> DiskFileSystem::versionOf(const std::string& name) {
  std::optional<FileVersion> version = deadsym::versionOf(name);
  // The run's own output is never read: opening it tells so.
  if (version.has_value() && version->identity == output_) return std::nullopt;
  return version;
}

std::vector<std::string> DiskFileSystem::list(const std::string& dir) {
  return namesIn(dir);
}

std::unique_ptr<InputFile> sharedTextFile(std::shared_ptr<const std::string> text,
                                          const FileVersion& version) {
  return std::make_unique<SharedTextFile>(std::move(text), version);
}

// `name` with '.' and 'dir/..' folded away, as a disk resolves them.
std::string MemoryFileSystem::normal(const std::string& name) {
  std::vector<std::string> parts;
  size_t at = 0;
  // Each part up to the next '/' is taken; `at <= size` lets the last part through, and `at = end
  // + 1` ends the loop. For "a/./b/../c" the parts kept are "a" and "c", giving "a/c"; a trailing
  // or doubled '/' leaves an empty part that is skipped.
  while (at <= name.size()) {
    const size_t end = std::min(name.find('/', at), name.size());
    std::string part = name.substr(at, end - at);
    at = end + 1;
    if (part == "." || (part.empty() && !parts.empty())) continue;
    // A ".." is kept when nothing precedes it or another ".." does, so "../../a" stays as it is.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string result;
  for (const std::string& part : parts)
    result += (result.empty() ? "" : "/") + part;
  return result;
}

void MemoryFileSystem::add(const std::string& name, std::string_view text) {
  // Replacing a file keeps its identity, as writing to it on a disk does, and changes its
  // version.
  File& file = files_[normal(name)];
  // A new entry has serial 0; the serial given here stays through later replacements, while the
  // write count changes with each.
  if (file.serial == 0) file.serial = nextSerial_++;
  // A fresh string rather than an overwrite, so readers opened earlier keep their own text.
  file.text = std::make_shared<std::string>(text);
  file.written = ++writes_;
}

void MemoryFileSystem::link(const std::string& name, const std::string& existing) {
  // The link gets a copy of the entry under its name as given, so it shares the serial and
  // identity; a later add under the existing name does not change what the link holds.
  files_[name] = files_.at(normal(existing));
}

const MemoryFileSystem::File* MemoryFileSystem::find(const std::string& name) const {
  auto it = files_.find(name);  // a link's own spelling first
  if (it == files_.end()) it = files_.find(normal(name));
  return it == files_.end() ? nullptr : &it->second;
}

std::unique_ptr<InputFile> MemoryFileSystem::open(const std::string& name) {
  const File* file = find(name);
  if (file == nullptr) return nullptr;
  return std::make_unique<SharedTextFile>(file->text, versionOfFile(*file));
}

std::optional<FileVersion> MemoryFileSystem::versionOf(const std::string& name) {
  const File* file = find(name);
  if (file == nullptr) return std::nullopt;
  return versionOfFile(*file);
}

std::vector<std::string> MemoryFileSystem::list(const std::string& dir) {
  const std::string folder = normal(dir);
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The part of the name after the folder, up to its next '/': a file in a subfolder yields the
    // subfolder's name.
    std::string entry = name.substr(prefix.size(), name.find('/', prefix.size()) - prefix.size());
    // Only a repeat of the previous entry is dropped, so names of one subfolder collapse when they
    // come together in files_ order.
    if (!entry.empty() && (names.empty() || names.back() != entry)) names.push_back(entry);
  }
  return names;
}

bool MemoryFileSystem::isFolder(const std::string& name) {
  // A folder exists only as the prefix of some file's name; an empty folder cannot be represented.
  return !list(name).empty();
}

std::string MemoryFileSystem::whyNotOpened(const std::string& name) {
  return isFolder(name) ? "it is a folder" : "it does not exist";
}

std::optional<FileIdentity> MemoryFileSystem::identify(const std::string& name) {
  const File* file = find(name);
  if (file == nullptr) return std::nullopt;
  // Every memory file shares device 0, so the serial alone tells files apart, and a link and its
  // target compare as one file.
  return FileIdentity{0, file->serial};
}

}  // namespace deadsym
