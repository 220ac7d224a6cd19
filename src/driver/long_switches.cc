#include "driver/long_switches.h"

#include <string_view>

namespace deadsym {
namespace {

constexpr Format kSwitchNeedsValue = "\n Switch needs a value: %s";
constexpr Format kUnknownFormat = "\n Unknown format: %s";

// Switches that stand alone.
bool readFlag(std::string_view name, LongSwitches& switches) {
  if (name == "--masm") {
    switches.masm.names = true;
    switches.masm.includes = true;
  } else if (name == "--quiet") {
    switches.report.quiet = true;
  } else if (name == "--strict") {
    switches.report.strict = true;
  } else if (name == "--help") {
    switches.report.help = true;
  } else if (name == "--version") {
    switches.report.version = true;
  } else {
    return false;
  }
  return true;
}

// Switches that always take a value.
bool takesValue(std::string_view name) {
  for (std::string_view known : {"--include-dir", "--root", "--format", "--keep", "--exports"}) {
    if (name == known) return true;
  }
  return false;
}

void setValue(std::string_view name, const std::string& value, LongSwitches& switches,
              Output& out) {
  if (name == "--include-dir" || name == "--root") {
    switches.masm.includes = true;
    if (name == "--root") {
      switches.masm.root = value;
    } else {
      switches.masm.includeDirs.push_back(value);
    }
  } else if (name == "--format") {
    if (const auto format = reportFormatNamed(value)) {
      switches.report.format = *format;
    } else {
      out.print(kUnknownFormat, value);
    }
  } else if (name == "--keep") {
    switches.report.keepFiles.push_back(value);
  } else if (name == "--exports") {
    switches.report.exportFiles.push_back(value);
  }
}

}  // namespace

int readLongSwitch(int argc, const char* const* argv, int at, LongSwitches& switches, Output& out) {
  const std::string_view arg = argv[at];
  const size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  const bool hasValue = equals != std::string_view::npos;
  if (!hasValue && readFlag(name, switches)) return 1;
  if (!takesValue(name)) {
    out.print(kUnrecognizedSwitch, arg);
    return 1;
  }
  if (hasValue) {
    setValue(name, std::string(arg.substr(equals + 1)), switches, out);
    return 1;
  }
  if (at + 1 >= argc) {
    out.print(kSwitchNeedsValue, arg);
    return 1;
  }
  setValue(name, argv[at + 1], switches, out);
  return 2;
}

ReportOptions scanReportSwitches(int argc, const char* const* argv) {
  LongSwitches switches;
  Output nowhere;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
      i += readLongSwitch(argc, argv, i, switches, nowhere) - 1;
    }
  }
  return switches.report;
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
