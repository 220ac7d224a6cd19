// The arguments and switches of the command line, in one table: the parser of the "--"
// switches looks names up in it, --help is printed from it, and a test holds the README and
// the manual page to it.
#ifndef DEADSYM_DRIVER_SWITCH_TABLE_H_
#define DEADSYM_DRIVER_SWITCH_TABLE_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/output.h"

namespace deadsym {

// What a "--" switch does, for the parser.
enum class SwitchId {
  kNone,  // an argument that is no "--" switch
  kMasm,
  kIncludeDir,
  kRoot,
  kFormat,
  kQuiet,
  kStrict,
  kKeep,
  kExports,
  kApi,
  kExclude,
  kEach,
  kReach,
  kEntry,
  kWhy,
  kHelp,
  kVersion,
  kLsp
};

// One entry of --help. `name` is what the parser matches ("--root"); arguments that are no
// "--" switch (a source name, "@list", "-v", and the INCLUDE variable) have an empty one and
// their `forms` instead.
struct SwitchEntry {
  std::string_view name = {};
  SwitchId id = SwitchId::kNone;
  std::string_view value = {};  // "DIR": taken after '=' or as the next argument; empty: none
  // Set for a value that may be left out, which it then stands for; given, the value stands
  // after '=' only, so that the next argument stays a source name.
  std::string_view defaultValue = {};
  std::string_view forms = {};  // for an argument that is no "--" switch: how it is written
  std::string_view help = {};
};

// The "--" switches the parser knows, in the order --help lists them.
std::span<const SwitchEntry> longSwitchTable();

// The other arguments: source names, list and datatype files, the verbose switch.
std::span<const SwitchEntry> plainArgumentTable();

// The ways an entry may be written: "--root=DIR" and "--root DIR", "--each" and "--each=HOW"
// for a value that may be left out, or its `forms` split at ", ".
std::vector<std::string> switchForms(const SwitchEntry& entry);

// The usage text of --help: every argument and switch, the environment, the exit status.
void printHelp(Output& out);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_SWITCH_TABLE_H_
