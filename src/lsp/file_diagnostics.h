// The diagnostics of a snapshot, file by file, as textDocument/publishDiagnostics gives them.
#ifndef DEADSYM_LSP_FILE_DIAGNOSTICS_H_
#define DEADSYM_LSP_FILE_DIAGNOSTICS_H_

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "lsp/published_files.h"
#include "text/file_system.h"
#include "text/match.h"

namespace deadsym {

// For each file of `items` (itemsByFile), by absolute file name: for every reported item a
// Hint tagged Unnecessary over its name on the declaring line (the whole line where the name
// is not found there, by `rule`), and for every include that could not be read a Warning over
// the include line. `files` gives the texts the run read. Where `only` is given, the files it
// names alone are read and given their lists.
std::map<std::string, nlohmann::json> fileDiagnostics(const std::map<std::string, FileItems>& items,
                                                      WordRule rule, FileSystem& files,
                                                      const std::set<std::string>* only = nullptr);

}  // namespace deadsym

#endif  // DEADSYM_LSP_FILE_DIAGNOSTICS_H_
