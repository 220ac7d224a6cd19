#include "text/file_system.h"

#include <cstdio>
#include <cstring>

#include "text/platform.h"

namespace deadsym {
namespace {

class DiskFile : public InputFile {
 public:
  explicit DiskFile(FILE* file) : file_(file) {}
  ~DiskFile() override { std::fclose(file_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  size_t read(char* into, size_t size) override { return std::fread(into, 1, size, file_); }

 private:
  FILE* file_;
};

class MemoryFile : public InputFile {
 public:
  explicit MemoryFile(std::string_view text) : rest_(text) {}

  size_t read(char* into, size_t size) override {
    const size_t count = size < rest_.size() ? size : rest_.size();
    std::memcpy(into, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::unique_ptr<InputFile> DiskFileSystem::open(const std::string& name) {
  FILE* file = openForReading(name);
  if (file == nullptr) return nullptr;
  return std::make_unique<DiskFile>(file);
}

void MemoryFileSystem::add(const std::string& name, std::string_view text) {
  files_[name] = std::string(text);
}

std::unique_ptr<InputFile> MemoryFileSystem::open(const std::string& name) {
  const auto it = files_.find(name);
  if (it == files_.end()) return nullptr;
  return std::make_unique<MemoryFile>(it->second);
}

}  // namespace deadsym
