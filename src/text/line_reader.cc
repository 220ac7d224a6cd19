#include "text/line_reader.h"

#include <cstring>

namespace deadsym {
namespace {

constexpr size_t kBufferSize = size_t{256} * 1024;

}  // namespace

LineReader::LineReader(FileSystem& files) : files_(files), buffer_(new char[kBufferSize]) {}

bool LineReader::open(const std::string& name) {
  close();
  file_ = files_.open(name);
  begin_ = end_ = 0;
  heldCarriageReturn_ = false;
  atEnd_ = false;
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
  size_t fresh = end_;
  if (heldCarriageReturn_) buffer_[end_++] = '\r';
  heldCarriageReturn_ = false;
  while (end_ < kBufferSize) {
    const size_t got = file_->read(buffer_.get() + end_, kBufferSize - end_);
    if (got == 0) {
      atEnd_ = true;
      break;
    }
    end_ += got;
  }
  end_ = dropCarriageReturns(fresh, end_);
}

// Removes every CR of [from, to) that stands right before an LF; returns the new end. A CR
// that ends the chunk is held back until the next chunk shows what follows it.
size_t LineReader::dropCarriageReturns(size_t from, size_t to) {
  char* data = buffer_.get();
  size_t out = from;
  size_t in = from;
  while (in < to) {
    const void* hit = std::memchr(data + in, '\r', to - in);
    size_t cr = hit ? static_cast<const char*>(hit) - data : to;
    std::memmove(data + out, data + in, cr - in);
    out += cr - in;
    if (cr == to) break;
    if (cr + 1 == to && !atEnd_) {
      heldCarriageReturn_ = true;
    } else if (cr + 1 == to || data[cr + 1] != '\n') {
      data[out++] = '\r';
    }
    in = cr + 1;
  }
  return out;
}

bool LineReader::read(size_t limit, std::string_view* text) {
  if (file_ == nullptr) return false;
  if (end_ - begin_ < limit && !atEnd_) refill();
  const size_t available = end_ - begin_;
  if (available == 0) return false;
  const char* start = buffer_.get() + begin_;
  const size_t span = available < limit ? available : limit;
  const void* feed = std::memchr(start, '\n', span);
  const size_t length = feed ? static_cast<const char*>(feed) - start + 1 : span;
  begin_ += length;
  const void* nul = std::memchr(start, '\0', length);
  *text = std::string_view(start, nul ? static_cast<const char*>(nul) - start : length);
  return true;
}

}  // namespace deadsym
