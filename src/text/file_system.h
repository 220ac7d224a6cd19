// Where source, list and datatype files come from: the disk, or, in tests and the fuzzer, a
// set of named texts held in memory. Everything that opens a file by name goes through here.
#ifndef DEADSYM_TEXT_FILE_SYSTEM_H_
#define DEADSYM_TEXT_FILE_SYSTEM_H_

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace deadsym {

// One file open for reading, from its start.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `into`. Returns how many; 0 at the end of the file or on a
  // read error.
  virtual size_t read(char* into, size_t size) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens `name` exactly as written. Null when it cannot be opened for reading or names a
  // directory.
  virtual std::unique_ptr<InputFile> open(const std::string& name) = 0;
};

// The real files, relative names taken from the working directory.
class DiskFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string& name) override;
};

// Files made of texts given by name. A name opens only if it was added exactly so; the texts
// are read from where they stand, so the file system must outlive every file it opened.
class MemoryFileSystem : public FileSystem {
 public:
  // Adds (or replaces) the file `name` with the bytes `text`.
  void add(const std::string& name, std::string_view text);
  std::unique_ptr<InputFile> open(const std::string& name) override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_FILE_SYSTEM_H_
