/*
 * Expands a format by putting the text between conversions and each argument in turn. Each piece
 * goes to the buffer, else to the file, else nowhere. The first failed write or flush sets the
 * error, and later failures leave it as it is.
 */
#include "text/output.h"

#include <cassert>
#include <cerrno>
#include <charconv>

namespace deadsym {

void Output::write(std::string_view format, const FormatArg* args, size_t count) {
  size_t next = 0;
  size_t start = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    put(format.substr(start, i - start));
    // The constructor of Format guarantees a conversion letter after every '%'.
    const char conversion = format[++i];
    start = i + 1;
    if (next >= count) continue;  // a missing argument prints as nothing
    const FormatArg& arg = args[next++];
    assert(arg.isNumber == (conversion == 'd') && "a %d takes a number, a %s a text");
    if (conversion == 'd') {
      char digits[24];
      // Twenty-four bytes hold any long long: at most nineteen digits and a sign.
      auto result = std::to_chars(digits, digits + sizeof digits, arg.number);
      put(std::string_view(digits, result.ptr - digits));
    } else {
      put(arg.text);
    }
  }
  put(format.substr(start));
}

void Output::put(std::string_view bytes) {
  if (bytes.empty()) return;
  if (buffer_ == nullptr && file_ == nullptr) return;
  if (buffer_ != nullptr) {
    buffer_->append(bytes);
  } else if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    fail();
  }
}

void Output::flush() {
  if (file_ != nullptr && (std::fflush(file_) != 0 || std::ferror(file_) != 0)) fail();
}

void Output::fail() {
  // fwrite and fflush may fail without setting errno, and EIO is recorded then, so a failure never
  // reads as success.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace deadsym
