#include "driver/long_switches.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "driver/switch_table.h"
#include "text/match.h"

namespace deadsym {
namespace {

const SwitchEntry* findSwitch(std::string_view name) {
  for (const SwitchEntry& entry : longSwitchTable()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The number of typing slips (a letter left out, added or changed, two neighbours swapped)
// between two words, case ignored.
size_t slipsBetween(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t changed = upperAscii(a[i - 1]) == upperAscii(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && upperAscii(a[i - 1]) == upperAscii(b[j - 2]) &&
          upperAscii(a[i - 2]) == upperAscii(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The known name or value that `word` most likely misspells, or empty: one at most two typing
// slips away (a letter left out, added, changed, or two swapped), case ignored.
std::string_view closestName(std::string_view word, const std::vector<std::string_view>& known) {
  std::string_view best;
  size_t bestSlips = 3;
  for (const std::string_view name : known) {
    // Words of lengths further apart are more slips apart (and a long argument costs nothing).
    if (word.size() > name.size() + 2 || name.size() > word.size() + 2) continue;
    const size_t slips = slipsBetween(word, name);
    // A slip or two in a short word may be a wholly other word.
    if (slips < bestSlips && slips * 3 <= name.size()) {
      best = name;
      bestSlips = slips;
    }
  }
  if (!best.empty()) return best;
  // Or a beginning that only one name has ("--inc").
  size_t beginsAs = 0;
  for (const std::string_view name : known) {
    if (word.size() >= 3 && name.size() > word.size() &&
        equalsIgnoreCase(name.substr(0, word.size()), word)) {
      best = name;
      ++beginsAs;
    }
  }
  return beginsAs == 1 ? best : std::string_view();
}

std::string didYouMean(std::string_view word, const std::vector<std::string_view>& known) {
  const std::string_view closest = closestName(word, known);
  return closest.empty() ? "" : " (did you mean " + quoted(closest) + "?)";
}

void fail(LongSwitches& switches, const std::string& message) {
  if (switches.error.empty()) switches.error = "deadsym: error: " + message;
}

void setFlag(SwitchId id, LongSwitches& switches) {
  switch (id) {
    case SwitchId::kMasm:
      switches.masm.names = true;
      switches.masm.includes = true;
      break;
    case SwitchId::kReach:
      // Chains of references mean something only as the assembler reads the sources.
      switches.masm.names = true;
      switches.masm.includes = true;
      switches.report.reach = true;
      break;
    case SwitchId::kQuiet:
      switches.report.quiet = true;
      break;
    case SwitchId::kStrict:
      switches.report.strict = true;
      break;
    case SwitchId::kHelp:
      switches.report.help = true;
      break;
    case SwitchId::kVersion:
      switches.report.version = true;
      break;
    case SwitchId::kLsp:
      // main() serves when it is the first argument; anywhere else it is a mistake.
      fail(switches, "--lsp must be the first argument");
      break;
    default:
      break;
  }
}

void setValue(SwitchId id, const std::string& value, LongSwitches& switches) {
  switch (id) {
    case SwitchId::kIncludeDir:
      switches.masm.includes = true;
      switches.masm.includeDirs.push_back(value);
      break;
    case SwitchId::kRoot:
      switches.masm.includes = true;
      switches.masm.root = value;
      break;
    case SwitchId::kFormat:
      if (const auto format = reportFormatNamed(value)) {
        switches.report.format = *format;
      } else {
        const std::vector<std::string_view> names = reportFormatNames();
        std::string hint = didYouMean(value, names);
        if (hint.empty()) {
          for (const std::string_view name : names)
            hint += (hint.empty() ? " (one of " : ", ") + std::string(name);
          hint += ")";
        }
        fail(switches, "unknown format " + quoted(value) + hint);
      }
      break;
    case SwitchId::kKeep:
      switches.report.keepFiles.push_back(value);
      break;
    case SwitchId::kExports:
      switches.report.exportFiles.push_back(value);
      break;
    case SwitchId::kApi:
      switches.report.apiFiles.push_back(value);
      break;
    case SwitchId::kExclude:
      switches.report.excludes.push_back(value);
      break;
    case SwitchId::kEntry:
    case SwitchId::kWhy:
      if (value.empty())
        fail(switches,
             "switch " + quoted(id == SwitchId::kEntry ? "--entry" : "--why") + " needs a name");
      (id == SwitchId::kEntry ? switches.report.entries : switches.report.why).push_back(value);
      setFlag(SwitchId::kReach, switches);
      break;
    case SwitchId::kEach: {
      const std::vector<std::string_view> names = {"folder", "list", "file"};
      const auto named = std::find(names.begin(), names.end(), value);
      if (named == names.end()) {
        std::string hint = didYouMean(value, names);
        if (hint.empty()) hint = " (one of folder, list, file)";
        fail(switches, "unknown way to split into programs " + quoted(value) + hint);
      } else {
        constexpr EachMode kModes[] = {EachMode::kFolder, EachMode::kList, EachMode::kFile};
        switches.report.each = kModes[named - names.begin()];
      }
      break;
    }
    default:
      break;
  }
}

// Whether `arg` is one of the switches that begin with "--" (a dash alone, or two, are
// single-dash switches).
bool isLongSwitch(std::string_view arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

// Takes the switch arguments[at], which begins with "--". Returns how many arguments were used
// (1 or 2: the value may be the next argument).
size_t readLongSwitch(const std::vector<std::string>& arguments, size_t at,
                      LongSwitches& switches) {
  const std::string_view arg = arguments[at];
  const size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  const bool hasValue = equals != std::string_view::npos;
  const SwitchEntry* entry = findSwitch(name);
  if (entry == nullptr) {
    std::vector<std::string_view> names;
    for (const SwitchEntry& known : longSwitchTable())
      names.push_back(known.name);
    fail(switches, "unknown switch " + quoted(name) + didYouMean(name, names));
    return 1;
  }
  if (entry->value.empty()) {
    if (hasValue) fail(switches, "switch " + quoted(name) + " takes no value");
    setFlag(entry->id, switches);
    return 1;
  }
  if (hasValue) {
    setValue(entry->id, std::string(arg.substr(equals + 1)), switches);
    return 1;
  }
  if (!entry->defaultValue.empty()) {
    setValue(entry->id, std::string(entry->defaultValue), switches);
    return 1;
  }
  if (at + 1 >= arguments.size()) {
    const std::vector<std::string> forms = switchForms(*entry);
    fail(switches, "switch " + quoted(name) + " needs a value: " + forms[0] + " or " + forms[1]);
    return 1;
  }
  setValue(entry->id, arguments[at + 1], switches);
  return 2;
}

}  // namespace

CommandLine parseCommandLine(std::vector<std::string> arguments) {
  CommandLine line;
  line.arguments = std::move(arguments);
  for (size_t i = 0; i < line.arguments.size();) {
    if (isLongSwitch(line.arguments[i])) {
      line.hasLongSwitch = true;
      i += readLongSwitch(line.arguments, i, line.switches);
    } else {
      line.plain.push_back(line.arguments[i]);
      ++i;
    }
  }
  return line;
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
