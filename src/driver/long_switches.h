// The switches that begin with "--". Each is opt-in: a run without them reads and prints
// exactly as the plain tool does.
#ifndef DEADSYM_DRIVER_LONG_SWITCHES_H_
#define DEADSYM_DRIVER_LONG_SWITCHES_H_

#include <string>

#include "analysis/masm_options.h"
#include "text/output.h"

namespace deadsym {

inline constexpr Format kUnrecognizedSwitch = "\n Unrecognized switch: %s";

// Takes the switch argv[at], which begins with "--". A switch that always takes a value has it
// after '=' or in the next argument; one whose value is optional takes it only after '='.
// Unknown switches are reported and ignored. Returns how many arguments were used (1 or 2).
int readLongSwitch(int argc, const char* const* argv, int at, MasmOptions& masm, Output& out);

// The folders of an INCLUDE variable: separated by ';', and on POSIX systems by ':' too.
std::vector<std::string> splitIncludeVariable(const std::string& value);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_LONG_SWITCHES_H_
