#include "text/platform.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#if defined(__linux__) && defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "text/utf8.h"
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

// A name whose absolute form reaches MAX_PATH (260, less room for a file name in a folder)
// opens only in the form "\\?\C:\..." (or "\\?\UNC\server\..."), which takes it as it
// stands: absolute, '\' separated, with no '.' or '..' left. Shorter names are left as they are
// (device names such as NUL among them).
std::wstring withLongPathForm(std::wstring wide) {
  constexpr size_t kLongest = MAX_PATH - 12;
  if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0 || size < kLongest) return wide;
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return wide;
  full.resize(written);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// A name as Windows takes it: UTF-8 where it is valid UTF-8, else the ANSI code page; in the
// long form where it is long.
std::wstring widened(const std::string& name) {
  const UINT page = isUtf8(name) ? CP_UTF8 : CP_ACP;
  const int size = static_cast<int>(name.size());
  std::wstring wide(MultiByteToWideChar(page, 0, name.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(page, 0, name.data(), size, wide.data(), static_cast<int>(wide.size()));
  return withLongPathForm(std::move(wide));
}

std::string utf8Of(std::wstring_view wide) {
  const int size = static_cast<int>(wide.size());
  std::string text(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}

// A path of the standard library's as a name.
std::string nameOf(const std::filesystem::path& path) {
  return utf8Of(path.native());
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

std::filesystem::path pathOf(const std::string& name) {
  return {name};
}

std::string nameOf(const std::filesystem::path& path) {
  return path.string();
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

#ifdef _WIN32
std::vector<std::string> processArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Should the two parsings of the command line ever disagree, the C library's stands.
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < count; ++i)
      arguments.push_back(utf8Of(wide[i]));
  } else {
    arguments.assign(argv, argv + argc);
  }
  LocalFree(wide);
  return arguments;
}

FILE* openFile(const std::string& name) {
  return _wfopen(widened(name).c_str(), L"rb");
}
#else
std::vector<std::string> processArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

FILE* openFile(const std::string& name) {
  return std::fopen(name.c_str(), "rb");
}
#endif

#ifdef _WIN32
// Asked of the system directly: the C library under the standard library's paths takes no name
// past MAX_PATH, and lists no folder whose name reaches it.
NameKind kindOf(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(widened(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NameKind::kMissing
                                                                          : NameKind::kOther;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::kFolder : NameKind::kOther;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  const bool separated = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(widened(dir + (separated ? "*" : "\\*")).c_str(),
                                   FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8Of(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}
#else
NameKind kindOf(const std::string& name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(pathOf(name), error);
  if (std::filesystem::is_directory(status)) return NameKind::kFolder;
  if (status.type() == std::filesystem::file_type::not_found) return NameKind::kMissing;
  if (status.type() == std::filesystem::file_type::fifo) return NameKind::kFifo;
  return NameKind::kOther;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(pathOf(dir), error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(nameOf(it->path().filename()));
  }
  return names;
}
#endif

std::string workingFolder() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string() : nameOf(path);
}

FILE* openForReading(const std::string& name) {
  FILE* file = openFile(name);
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

namespace {

// A handle on `name` to ask about it: opening with no access right reads nothing and waits for
// nothing; the flag lets it open directories too. INVALID_HANDLE_VALUE when it cannot be had.
HANDLE handleWithoutAccess(const std::string& name) {
  return CreateFileW(widened(name).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& name) {
  HANDLE handle = handleWithoutAccess(name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

bool isRegularFile(FILE* file) {
  return hasFileType(file, _S_IFREG);
}

namespace {

std::optional<FileVersion> versionOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  FileVersion version;
  version.identity = identityOfInfo(info);
  version.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  version.modified = static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                          info.ftLastWriteTime.dwLowDateTime);
  return version;
}

}  // namespace

std::optional<FileVersion> versionOf(FILE* file) {
  return versionOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

std::optional<FileVersion> versionOf(const std::string& name) {
  HANDLE handle = handleWithoutAccess(name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  // A pipe or a device has no version: it is opened to be read.
  const std::optional<FileVersion> version =
      GetFileType(handle) == FILE_TYPE_DISK ? versionOfHandle(handle) : std::nullopt;
  CloseHandle(handle);
  return version;
}
#else
namespace {

// What the system tells of an open file, or of a name; nothing when it cannot tell.
std::optional<struct stat> statOf(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return std::nullopt;
  return info;
}

std::optional<struct stat> statOf(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return std::nullopt;
  return info;
}

std::optional<FileVersion> versionOfInfo(const std::optional<struct stat>& info) {
  if (!info.has_value() || !S_ISREG(info->st_mode)) return std::nullopt;
  constexpr int64_t kBillion = 1000000000;
  FileVersion version;
  version.identity = identityOfInfo(*info);
  version.size = static_cast<uint64_t>(info->st_size);
  version.modified = static_cast<int64_t>(info->st_mtim.tv_sec) * kBillion + info->st_mtim.tv_nsec;
  version.changed = static_cast<int64_t>(info->st_ctim.tv_sec) * kBillion + info->st_ctim.tv_nsec;
  return version;
}

}  // namespace

std::optional<FileIdentity> identityOf(FILE* file) {
  const std::optional<struct stat> info = statOf(file);
  if (!info.has_value()) return std::nullopt;
  return identityOfInfo(*info);
}

std::optional<FileIdentity> identityOf(const std::string& name) {
  const std::optional<struct stat> info = statOf(name);
  if (!info.has_value()) return std::nullopt;
  return identityOfInfo(*info);
}

bool isRegularFile(FILE* file) {
  const std::optional<struct stat> info = statOf(file);
  return info.has_value() && S_ISREG(info->st_mode);
}

std::optional<FileVersion> versionOf(FILE* file) {
  return versionOfInfo(statOf(file));
}

std::optional<FileVersion> versionOf(const std::string& name) {
  return versionOfInfo(statOf(name));
}
#endif

#ifdef _WIN32
void useBinaryMode(FILE* file) {
  _setmode(_fileno(file), _O_BINARY);
}

bool fileNamesIgnoreCase() {
  return true;
}
#else
void useBinaryMode(FILE* /*file*/) {}

bool fileNamesIgnoreCase() {
  return false;
}
#endif

}  // namespace deadsym
