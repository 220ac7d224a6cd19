#include "text/line_reader.h"

#include <cstring>

namespace deadsym {

LineReader::LineReader(FileSystem& files) : files_(files), buffer_(new char[kReadBufferSize]) {}

bool LineReader::open(const std::string& name) {
  close();
  file_ = files_.open(name);
  begin_ = end_ = nul_ = 0;
  atEnd_ = false;
  atStart_ = true;
  return file_ != nullptr;
}

void LineReader::close() {
  file_.reset();
}

// Moves what is left to the front of the buffer and reads more behind it.
void LineReader::refill() {
  const size_t left = end_ - begin_;
  std::memmove(buffer_.get(), buffer_.get() + begin_, left);
  begin_ = 0;
  end_ = left;
  while (end_ < kReadBufferSize) {
    const size_t got = file_->read(buffer_.get() + end_, kReadBufferSize - end_);
    if (got == 0) {
      atEnd_ = true;
      break;
    }
    end_ += got;
  }
  findNul();
}

void LineReader::findNul() {
  const void* nul = std::memchr(buffer_.get() + begin_, '\0', end_ - begin_);
  nul_ = nul ? static_cast<const char*>(nul) - buffer_.get() : end_;
}

std::optional<FileVersion> LineReader::version() const {
  return file_ != nullptr ? file_->version() : std::nullopt;
}

void LineReader::skipByteOrderMark() {
  atStart_ = false;
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (end_ - begin_ < kMark.size() && !atEnd_) refill();
  if (std::string_view(buffer_.get() + begin_, end_ - begin_).substr(0, kMark.size()) == kMark) {
    begin_ += kMark.size();
    if (nul_ < begin_) findNul();
  }
}

bool LineReader::readLine(std::string* line) {
  line->clear();
  if (file_ == nullptr) return false;
  if (atStart_) skipByteOrderMark();
  bool any = false;
  bool cut = false;  // a NUL ended the line's text
  for (;;) {
    if (begin_ == end_) {
      if (!atEnd_) refill();
      if (begin_ == end_) break;
    }
    any = true;
    const char* start = buffer_.get() + begin_;
    const size_t available = end_ - begin_;
    const void* feed = std::memchr(start, '\n', available);
    const size_t used = feed != nullptr ? static_cast<const char*>(feed) - start + 1 : available;
    if (!cut) {
      const size_t nulAt = nul_ - begin_;
      cut = nulAt < used;
      line->append(start, cut ? nulAt : used);
    }
    begin_ += used;
    if (nul_ < begin_) findNul();
    if (feed != nullptr) break;
  }
  if (!line->empty() && line->back() == '\n') line->pop_back();
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

bool LineReader::read(size_t limit, std::string_view* text) {
  if (file_ == nullptr) return false;
  if (atStart_) skipByteOrderMark();
  // One byte more than the limit: a CR LF at the limit is one character.
  if (end_ - begin_ <= limit && !atEnd_) refill();
  const size_t available = end_ - begin_;
  if (available == 0) return false;
  char* start = buffer_.get() + begin_;
  const void* feed = std::memchr(start, '\n', available < limit + 1 ? available : limit + 1);
  size_t length;  // characters handed out, after CR LF became LF
  size_t used;    // bytes of the buffer they take
  if (feed == nullptr) {
    length = used = available < limit ? available : limit;
  } else {
    char* lineFeed = static_cast<char*>(const_cast<void*>(feed));
    used = static_cast<size_t>(lineFeed - start) + 1;
    if (lineFeed > start && lineFeed[-1] == '\r') {
      lineFeed[-1] = '\n';  // the CR becomes the line's end; the LF is passed over
      length = used - 1;
    } else {
      length = used;
    }
    if (length > limit) length = used = limit;  // the line goes on in the next read
  }
  const size_t nulAt = nul_ - begin_;  // from the start of this read
  if (nulAt < length) length = nulAt;
  begin_ += used;
  if (nul_ < begin_) findNul();
  *text = std::string_view(start, length);
  return true;
}

}  // namespace deadsym
