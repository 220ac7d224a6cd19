// The few calls that differ between Windows and POSIX systems, one function each.
//
// File names are bytes everywhere else. On Windows they are handed to the system as UTF-16,
// read from the bytes as UTF-8 where they are valid UTF-8 (the arguments, which come as
// UTF-8, and UTF-8 lists) and in the ANSI code page otherwise (a list written by an older
// editor, an include line of an old source): the wide-character calls open any name, and a
// name is printed with the bytes it was given as.
#ifndef DEADSYM_TEXT_PLATFORM_H_
#define DEADSYM_TEXT_PLATFORM_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace deadsym {

// Which file a name or an open file is, whatever the spelling that led to it: the device and
// inode on POSIX systems, the volume serial number and file index on Windows.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

// Which file, and as it stood: a file whose version is unchanged holds the same bytes as when
// it was last read, as build tools take it to (its size and times change with every write).
struct FileVersion {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modified = 0;  // the time of the last write, in the platform's own units
  int64_t changed = 0;   // POSIX: the time the inode last changed, which `touch` cannot set back
  bool operator==(const FileVersion&) const = default;
};

// The arguments of the process, argv[0] included. On Windows they are taken from the wide
// command line as UTF-8, whatever the code page (which cannot hold every name); elsewhere they
// are `argv` as it stands.
std::vector<std::string> processArguments(int argc, char** argv);

// What a name is, without opening it: a folder, nothing, a FIFO (which opening waits on until a
// writer comes), or something else.
enum class NameKind { kMissing, kFolder, kFifo, kOther };
NameKind kindOf(const std::string& name);

// The names in the folder `dir`; empty if it cannot be read.
std::vector<std::string> namesIn(const std::string& dir);

// The absolute name of the working folder; empty when it cannot be told.
std::string workingFolder();

// Opens `name` for binary reading with the C library's defaults. Null when it cannot be opened.
FILE* openFile(const std::string& name);

// Opens `name` for binary reading, with the stream's own buffering off (the caller reads
// through a large buffer of its own). Null when the file cannot be opened or is a directory.
FILE* openForReading(const std::string& name);

// The identity of an open file, or of a name without opening it (opening a FIFO would wait
// for a writer). Nothing when it cannot be told: a missing file, a console.
std::optional<FileIdentity> identityOf(FILE* file);
std::optional<FileIdentity> identityOf(const std::string& name);

// The version of an open regular file, or of a regular file by its name without opening it
// for reading. Nothing when it cannot be told, or for anything but a regular file.
std::optional<FileVersion> versionOf(FILE* file);
std::optional<FileVersion> versionOf(const std::string& name);

// False for what can be read only once: a pipe, a character device, a socket.
bool isRegularFile(FILE* file);

// Makes `file` pass bytes as they are: on Windows a stream in text mode would turn "\n" into
// "\r\n" and stop at ^Z, which breaks the byte counts of a protocol. Nothing elsewhere.
void useBinaryMode(FILE* file);

// Whether two names that differ only in the case of their letters name one file, as on
// Windows ("C:/Src/A.asm" and "c:/src/a.asm"); false elsewhere, where they are two.
bool fileNamesIgnoreCase();

// Asks the system to back the pages of [begin, begin + size) with large pages when they are
// first touched. Nothing where it cannot.
void adviseLargePages(void* begin, size_t size);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_PLATFORM_H_
