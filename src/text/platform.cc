#include "text/platform.h"

#include <sys/stat.h>

namespace deadsym {
namespace {

#ifdef _WIN32
bool isDirectory(FILE* file) {
  struct _stat64 info;
  return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}
#else
bool isDirectory(FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}
#endif

}  // namespace

FILE* openForReading(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return nullptr;
  if (isDirectory(file)) {
    std::fclose(file);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace deadsym
