// Reads a text file one bounded piece at a time, the way a C text-mode line read does on
// Windows, on every platform: a CR right before an LF is dropped, a read stops after a
// line feed or after its character limit, and the text of a read ends at its first NUL.
// The file goes through one large buffer, so a read is a memchr, not a system call, and
// no line is ever held whole: a file without any line feed is read in constant memory.
// A read looks at its own line alone: the CR of a CR LF is dropped as the line is handed
// out, and the place of the next NUL is known ahead, so that a line costs one search for its
// line feed and no copy. A UTF-8 byte-order mark at the start of a file (what Notepad writes)
// is no part of its first line and is passed over.
#ifndef DEADSYM_TEXT_LINE_READER_H_
#define DEADSYM_TEXT_LINE_READER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/file_system.h"

namespace deadsym {

// Character limits of one read (the buffer sizes less one).
inline constexpr size_t kSourceReadLimit = 1023;
inline constexpr size_t kListReadLimit = 258;
inline constexpr size_t kDatatypeReadLimit = 126;

// The size of the buffer that a reader reads its files through.
inline constexpr size_t kReadBufferSize = size_t{256} * 1024;

class LineReader {
 public:
  // Opens its files from `files`, which must outlive the reader.
  explicit LineReader(FileSystem& files);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `name` exactly as written. False when it cannot be opened for reading or names a
  // directory. Closes the file open before, if any.
  bool open(const std::string& name);
  void close();
  // The version of the open file, as it stood when opened; nothing when that cannot be told.
  std::optional<FileVersion> version() const;

  // One read of at most `limit` characters (limit < 4096): the text up to and including
  // the next line feed, or `limit` characters, or what is left before the end of the file.
  // False when the end of the file (or a read error) is met before any character.
  // `text` is cut at its first NUL and stays valid until the next call.
  bool read(size_t limit, std::string_view* text);
  // One whole line, however long, without its line end, cut at its first NUL. False at the end
  // of the file.
  bool readLine(std::string* line);

 private:
  void refill();
  void findNul();
  void skipByteOrderMark();

  FileSystem& files_;
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;  // first byte not yet handed out
  size_t end_ = 0;    // end of the bytes read from the file
  size_t nul_ = 0;    // the first NUL at or after begin_, or end_
  bool atEnd_ = false;
  bool atStart_ = false;  // nothing read yet since the file was opened
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_LINE_READER_H_
