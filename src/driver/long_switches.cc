#include "driver/long_switches.h"

#include <string_view>

namespace deadsym {
namespace {

constexpr Format kSwitchNeedsValue = "\n Switch needs a value: %s";

}  // namespace

int readLongSwitch(int argc, const char* const* argv, int at, MasmOptions& masm, Output& out) {
  const std::string_view arg = argv[at];
  const size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  const bool hasValue = equals != std::string_view::npos;
  std::string value(hasValue ? arg.substr(equals + 1) : std::string_view());
  if (name == "--masm" && !hasValue) {
    masm.names = true;
    masm.includes = true;
    return 1;
  }
  if (name != "--include-dir" && name != "--root") {
    out.print(kUnrecognizedSwitch, arg);
    return 1;
  }
  int used = 1;
  if (!hasValue) {
    if (at + 1 >= argc) {
      out.print(kSwitchNeedsValue, arg);
      return 1;
    }
    value = argv[at + 1];
    used = 2;
  }
  masm.includes = true;
  if (name == "--root") {
    masm.root = value;
  } else {
    masm.includeDirs.push_back(value);
  }
  return used;
}

std::vector<std::string> splitIncludeVariable(const std::string& value) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = ";";
#else
  constexpr std::string_view kSeparators = ";:";
#endif
  std::vector<std::string> dirs;
  size_t start = 0;
  while (start <= value.size()) {
    const size_t end = std::min(value.find_first_of(kSeparators, start), value.size());
    if (end > start) dirs.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

}  // namespace deadsym
