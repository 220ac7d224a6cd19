#include "text/platform.h"

#include <sys/stat.h>

#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace deadsym {
namespace {

#ifdef _WIN32
bool hasFileType(FILE* file, int type) {
  struct _stat64 info;
  return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == type;
}
bool isDirectory(FILE* file) {
  return hasFileType(file, _S_IFDIR);
}

FileIdentity identityOfInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return identityOfInfo(info);
}
#else
bool isDirectory(FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

FileIdentity identityOfInfo(const struct stat& info) {
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}
#endif

}  // namespace

#if defined(__linux__) && defined(__GLIBC__)
void adviseLargePages(void* begin, size_t size) {
  // The advice takes whole pages: the range is widened to the page boundaries around it. A
  // kernel without large pages refuses it, and the pages come as they would have.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t before = reinterpret_cast<uintptr_t>(begin) & (page - 1);
  madvise(static_cast<char*>(begin) - before, size + before, MADV_HUGEPAGE);
}
#else
void adviseLargePages(void*, size_t) {}
#endif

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

#ifdef _WIN32
std::optional<FileIdentity> identityOf(FILE* file) {
  return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

std::optional<FileIdentity> identityOf(const std::string& name) {
  // Opening with no access right reads nothing and waits for nothing; the flag lets it open
  // directories too.
  HANDLE handle =
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

bool isRegularFile(FILE* file) {
  return hasFileType(file, _S_IFREG);
}

std::optional<FileVersion> versionOf(FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  FileVersion version;
  version.identity = identityOfInfo(info);
  version.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  version.modified = static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                          info.ftLastWriteTime.dwLowDateTime);
  return version;
}
#else
std::optional<FileIdentity> identityOf(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return std::nullopt;
  return identityOfInfo(info);
}

std::optional<FileIdentity> identityOf(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return std::nullopt;
  return identityOfInfo(info);
}

bool isRegularFile(FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileVersion> versionOf(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr int64_t kBillion = 1000000000;
  FileVersion version;
  version.identity = identityOfInfo(info);
  version.size = static_cast<uint64_t>(info.st_size);
  version.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * kBillion + info.st_mtim.tv_nsec;
  version.changed = static_cast<int64_t>(info.st_ctim.tv_sec) * kBillion + info.st_ctim.tv_nsec;
  return version;
}
#endif

}  // namespace deadsym
