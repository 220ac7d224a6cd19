// The one way text leaves the program: printf-style formats that are constants of the
// program, filled with typed arguments, written to a FILE* or collected in a string.
#ifndef DEADSYM_TEXT_OUTPUT_H_
#define DEADSYM_TEXT_OUTPUT_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace deadsym {

// A format text known at compile time. Only "%s" and "%d" are understood; the consteval
// constructor rejects anything else, and it rejects every text that is not a constant, so
// text read from a file can never end up as a format.
class Format {
 public:
  template <size_t N>
  consteval Format(const char (&text)[N]) : text_(text, N - 1) {
    for (size_t i = 0; i < N - 1; ++i) {
      if (text[i] != '%') continue;
      if (i + 1 >= N - 1 || (text[i + 1] != 's' && text[i + 1] != 'd')) {
        throw "only %s and %d are allowed in a format";
      }
      ++i;
    }
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// One argument of a format: a byte string for "%s" or a number for "%d".
struct FormatArg {
  FormatArg(std::string_view s) : text(s) {}
  FormatArg(const std::string& s) : text(s) {}
  FormatArg(const char* s) : text(s) {}
  FormatArg(int n) : number(n), isNumber(true) {}
  FormatArg(long n) : number(n), isNumber(true) {}
  FormatArg(long long n) : number(n), isNumber(true) {}

  std::string_view text;
  long long number = 0;
  bool isNumber = false;
};

class Output {
 public:
  // Writes to `file`, which stays owned by the caller.
  explicit Output(FILE* file) : file_(file) {}
  // Appends to `buffer`, which must outlive this object.
  explicit Output(std::string* buffer) : buffer_(buffer) {}
  // Writes nowhere: for what a run is asked not to print.
  Output() = default;

  template <typename... Args>
  void print(Format format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    write(format.text(), list.data(), list.size());
  }

  // Hands everything written so far on to the file.
  void flush();

  // False once a write or a flush has failed: some of the output never arrived (a full disk,
  // a closed standard output). `error()` is the errno of the first failure.
  bool ok() const { return error_ == 0; }
  int error() const { return error_; }

 private:
  void write(std::string_view format, const FormatArg* args, size_t count);
  void put(std::string_view bytes);
  void fail();

  FILE* file_ = nullptr;
  std::string* buffer_ = nullptr;
  int error_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_OUTPUT_H_
