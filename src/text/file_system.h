// Where source, list and datatype files come from: the disk, or, in tests and the fuzzer, a
// set of named texts held in memory. Everything that opens a file by name goes through here.
#ifndef DEADSYM_TEXT_FILE_SYSTEM_H_
#define DEADSYM_TEXT_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/platform.h"
#include "text/thread_safety.h"

namespace deadsym {

// One file open for reading, from its start.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `into`. Returns how many; 0 at the end of the file or on a
  // read error.
  virtual size_t read(char* into, size_t size) = 0;
  // Which file this is and as it stood when opened; nothing when that cannot be told (what can
  // be read only once has no version).
  virtual std::optional<FileVersion> version() const { return std::nullopt; }
};

// open() may be called on two threads at once (passes 1, 3 and 4 may read on two), for
// different names.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens `name` exactly as written. Null when it cannot be opened for reading or names a
  // directory.
  virtual std::unique_ptr<InputFile> open(const std::string& name) = 0;
  // Which file `name` is, without reading it. Nothing when that cannot be told.
  virtual std::optional<FileIdentity> identify(const std::string& name) = 0;
  // The version that opening `name` now would read it at, told without opening it; nothing
  // where it cannot be told so (then the file is opened to tell). A run repeats a kept
  // reading of a file by it, and opens only the files it reads.
  virtual std::optional<FileVersion> versionOf(const std::string& /*name*/) { return std::nullopt; }
  // The names in the folder `dir` ("." for the working folder); empty if it cannot be read.
  virtual std::vector<std::string> list(const std::string& dir) = 0;
  // Whether `name` is a folder (which open() never opens).
  virtual bool isFolder(const std::string& /*name*/) { return false; }
  // Whether `name` is a FIFO, which opening waits on until something writes to it. Named on
  // purpose it is read (`<(cat a.asm)`); a name the run finds itself (a glob's, the server's
  // `.deadsym`) is not opened when it is one.
  virtual bool isFifo(const std::string& /*name*/) { return false; }
  // Why `name` could not be opened, in a few words for a report ("it is a folder"), asked
  // after open() gave nothing. Called on the first thread only.
  virtual std::string whyNotOpened(const std::string& name);
};

// The whole text of `name` as `files` opens it; nothing when it cannot be opened.
std::optional<std::string> readWholeFile(FileSystem& files, const std::string& name);

// A file whose bytes are `text`, shared with the caller, as of `version`.
std::unique_ptr<InputFile> sharedTextFile(std::shared_ptr<const std::string> text,
                                          const FileVersion& version);

// How much of a file that can be read only once is kept in memory: past it, the file is not
// read at all, as one too large.
inline constexpr size_t kKeptTextLimit = size_t{64} << 20;

// The real files, relative names taken from the working directory.
//
// A file that can be read only once (a pipe such as `<(cat a.asm)` or /dev/stdin, a character
// device, a socket) is read whole into memory when it is first opened, and every later opening
// of the same name reads that copy: the four passes see the same text. A file longer than
// kKeptTextLimit (a device that never ends, such as /dev/zero) is given up at that length and
// cannot be opened.
class DiskFileSystem : public FileSystem {
 public:
  // `output`, if not null, is where the run writes: a file that is the same file is never
  // opened, since reading it would read the run's own output as it grows.
  explicit DiskFileSystem(FILE* output = nullptr);
  ~DiskFileSystem() override;
  DiskFileSystem(const DiskFileSystem&) = delete;
  DiskFileSystem& operator=(const DiskFileSystem&) = delete;

  std::unique_ptr<InputFile> open(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  std::optional<FileVersion> versionOf(const std::string& name) override;
  std::vector<std::string> list(const std::string& dir) override;
  bool isFolder(const std::string& name) override;
  bool isFifo(const std::string& name) override;
  std::string whyNotOpened(const std::string& name) override;

 private:
  // The text of a file read only once, or nothing if it was too large to keep.
  using Kept = std::optional<std::string>;

  std::optional<FileIdentity> output_;
  Mutex keptLock_;  // over the map; a kept text never changes
  std::map<std::string, Kept, std::less<>> kept_ GUARDED_BY(keptLock_);  // texts of files read once
};

// Files made of texts given by name, '/' separating folders. A name opens if it was added so,
// '.' and 'dir/..' aside. The file
// system must outlive every file it opened, and a file must not be replaced while it is open.
class MemoryFileSystem : public FileSystem {
 public:
  // Adds (or replaces) the file `name` with the bytes `text`.
  void add(const std::string& name, std::string_view text);
  // Makes `name` one more name of the file `existing` (which must have been added), as a
  // link or another spelling of a path does on a disk.
  void link(const std::string& name, const std::string& existing);

  std::unique_ptr<InputFile> open(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  std::optional<FileVersion> versionOf(const std::string& name) override;
  // Folders are the parts of the names before a '/'.
  std::vector<std::string> list(const std::string& dir) override;
  bool isFolder(const std::string& name) override;
  std::string whyNotOpened(const std::string& name) override;

 private:
  static std::string normal(const std::string& name);

  struct File {
    std::shared_ptr<std::string> text;
    uint64_t serial = 0;
    int64_t written = 0;
  };
  // The file `name` opens, or null.
  const File* find(const std::string& name) const;
  static FileVersion versionOfFile(const File& file) {
    return {FileIdentity{0, file.serial}, file.text->size(), file.written, 0};
  }
  std::map<std::string, File, std::less<>> files_;
  uint64_t nextSerial_ = 1;
  int64_t writes_ = 0;  // how many add() calls: the version time of a file
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_FILE_SYSTEM_H_
