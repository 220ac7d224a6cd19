#include "text/encodings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace deadsym {
namespace {

enum class Mark { kNone, kLittleEndian, kBigEndian };

// How much of a file's start is looked at: its mark, and enough text after it to tell UTF-16
// without a mark.
constexpr size_t kStart = 16;

// Reads up to kStart bytes, however the file hands them out.
size_t readStart(InputFile& file, char (&start)[kStart]) {
  size_t got = 0;
  while (got < kStart) {
    const size_t more = file.read(start + got, kStart - got);
    if (more == 0) break;
    got += more;
  }
  return got;
}

Mark markOf(const char* start, size_t size) {
  if (size < 2) return Mark::kNone;
  const auto first = static_cast<unsigned char>(start[0]);
  const auto second = static_cast<unsigned char>(start[1]);
  if (first == 0xFF && second == 0xFE) return Mark::kLittleEndian;
  if (first == 0xFE && second == 0xFF) return Mark::kBigEndian;
  return Mark::kNone;
}

// Whether a start without a mark looks like UTF-16 text: eight characters or more, each a
// printable ASCII character, tab, CR or LF with a NUL byte beside it, on the same side. A file
// of text in any 8-bit encoding has no NUL bytes, and one in UTF-16 with such characters does
// not read as assembly. Which side the NULs stand on tells the byte order.
Mark utf16WithoutMark(const char* start, size_t size) {
  if (size < kStart) return Mark::kNone;
  const auto text = [](char c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
  };
  const auto units = [&](size_t zero) {
    for (size_t i = 0; i + 1 < size; i += 2) {
      if (start[i + zero] != 0 || !text(start[i + 1 - zero])) return false;
    }
    return true;
  };
  if (units(1)) return Mark::kLittleEndian;
  return units(0) ? Mark::kBigEndian : Mark::kNone;
}

bool looksLikeUtf16(const char* start, size_t size) {
  return utf16WithoutMark(start, size) != Mark::kNone;
}

// A file whose first bytes were read to look at its mark: they come first again.
class ReplayedFile : public InputFile {
 public:
  ReplayedFile(std::unique_ptr<InputFile> file, const char* start, size_t size)
      : file_(std::move(file)), size_(size) {
    std::memcpy(start_, start, size);
  }

  size_t read(char* into, size_t size) override {
    if (at_ == size_ || size == 0) return file_->read(into, size);
    const size_t count = std::min(size, size_ - at_);
    std::memcpy(into, start_ + at_, count);
    at_ += count;
    return count;
  }
  std::optional<FileVersion> version() const override { return file_->version(); }

 private:
  std::unique_ptr<InputFile> file_;
  char start_[kStart] = {};
  size_t size_;
  size_t at_ = 0;
};

// UTF-16 after its mark, handed out as UTF-8. A surrogate without its pair becomes U+FFFD, and
// so does an odd last byte.
class DecodedFile : public InputFile {
 public:
  DecodedFile(std::unique_ptr<InputFile> file, bool bigEndian)
      : file_(std::move(file)), bigEndian_(bigEndian) {}

  size_t read(char* into, size_t size) override {
    while (decoded_.size() - at_ < size && !atEnd_)
      decodeMore();
    const size_t count = std::min(size, decoded_.size() - at_);
    std::memcpy(into, decoded_.data() + at_, count);
    at_ += count;
    return count;
  }
  std::optional<FileVersion> version() const override { return file_->version(); }

 private:
  void decodeMore() {
    decoded_.erase(0, at_);
    at_ = 0;
    char raw[1 << 14];
    raw[0] = carriedByte_;
    const size_t got = file_->read(raw + carried_, sizeof raw - carried_) + carried_;
    if (got == carried_) {
      atEnd_ = true;
      if (carried_ > 0 || pendingHigh_ != 0) append(0xFFFD);
      return;
    }
    size_t i = 0;
    for (; i + 1 < got; i += 2) {
      const auto a = static_cast<unsigned char>(raw[i]);
      const auto b = static_cast<unsigned char>(raw[i + 1]);
      unit(bigEndian_ ? (a << 8) | b : (b << 8) | a);
    }
    carried_ = got - i;
    carriedByte_ = raw[i < got ? i : 0];
  }

  void unit(uint32_t u) {
    if (pendingHigh_ != 0) {
      const uint32_t high = pendingHigh_;
      pendingHigh_ = 0;
      if (u >= 0xDC00 && u <= 0xDFFF) {
        append(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        return;
      }
      append(0xFFFD);
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      pendingHigh_ = u;
    } else {
      append(u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }

  void append(uint32_t point) {
    const auto byte = [](uint32_t value) { return static_cast<char>(value); };
    if (point < 0x80) {
      decoded_ += byte(point);
    } else if (point < 0x800) {
      decoded_ += byte(0xC0 | (point >> 6));
      decoded_ += byte(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      decoded_ += byte(0xE0 | (point >> 12));
      decoded_ += byte(0x80 | ((point >> 6) & 0x3F));
      decoded_ += byte(0x80 | (point & 0x3F));
    } else {
      decoded_ += byte(0xF0 | (point >> 18));
      decoded_ += byte(0x80 | ((point >> 12) & 0x3F));
      decoded_ += byte(0x80 | ((point >> 6) & 0x3F));
      decoded_ += byte(0x80 | (point & 0x3F));
    }
  }

  std::unique_ptr<InputFile> file_;
  bool bigEndian_;
  std::string decoded_;  // handed out from at_
  size_t at_ = 0;
  size_t carried_ = 0;  // 1 when a unit's first byte is read and its second is not yet
  char carriedByte_ = 0;
  uint32_t pendingHigh_ = 0;  // a high surrogate waiting for its low one
  bool atEnd_ = false;
};

}  // namespace

std::unique_ptr<InputFile> Utf16Files::open(const std::string& name) {
  std::unique_ptr<InputFile> file = files_.open(name);
  if (file == nullptr) return nullptr;
  char start[kStart];
  const size_t size = readStart(*file, start);
  const Mark mark = markOf(start, size);
  if (mode_ == kRefuse && (mark != Mark::kNone || looksLikeUtf16(start, size))) return nullptr;
  if (mark == Mark::kNone) {
    // A file of names in UTF-16 without a mark (what some tools write) is decoded as well:
    // read as bytes, its NULs would cut every name to its first letter.
    const Mark guessed = utf16WithoutMark(start, size);
    auto whole = std::make_unique<ReplayedFile>(std::move(file), start, size);
    if (guessed == Mark::kNone) return whole;
    return std::make_unique<DecodedFile>(std::move(whole), guessed == Mark::kBigEndian);
  }
  // The text after the mark.
  auto rest = std::make_unique<ReplayedFile>(std::move(file), start + 2, size - 2);
  return std::make_unique<DecodedFile>(std::move(rest), mark == Mark::kBigEndian);
}

std::string Utf16Files::whyNotOpened(const std::string& name) {
  if (std::unique_ptr<InputFile> file = files_.open(name)) {
    char start[kStart];
    const size_t size = readStart(*file, start);
    if (markOf(start, size) != Mark::kNone) return "it is UTF-16 text; save it as UTF-8";
    if (mode_ == kRefuse && looksLikeUtf16(start, size)) {
      return "it looks like UTF-16 text without a byte-order mark (NUL bytes between ASCII); "
             "save it as UTF-8";
    }
  }
  return files_.whyNotOpened(name);
}

}  // namespace deadsym
