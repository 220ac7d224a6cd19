// The project a workspace folder holds: the command line its runs take.
#ifndef DEADSYM_LSP_PROJECT_H_
#define DEADSYM_LSP_PROJECT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_system.h"

namespace deadsym {

struct ProjectArguments {
  std::vector<std::string> arguments;  // relative names are relative to the folder
  std::string error;                   // set when `.deadsym` could not be read
};

// The arguments of `.deadsym` in `folder` (absolute, '/' separated), one a line: a CR before
// the line end is dropped, and so are blanks (spaces, tabs) at either end; a line left empty is
// passed over. Without that file, "--masm" and every `.asm` file under the folder (any case of
// the ending; folders whose names begin with '.' passed over, and a folder reached again
// through a link read once), sorted, as names relative to it. `files` is asked by absolute
// names: the open documents' overlay, so that an unsaved .deadsym or source counts.
ProjectArguments projectArguments(FileSystem& files, const std::string& folder);

// The arguments of a `.deadsym` text.
std::vector<std::string> argumentsOf(std::string_view text);

}  // namespace deadsym

#endif  // DEADSYM_LSP_PROJECT_H_
