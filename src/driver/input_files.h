// The two kinds of input file besides sources: list files ("@name": one source file name per
// line) and datatype files ("!name": one datatype name per line).
#ifndef DEADSYM_DRIVER_INPUT_FILES_H_
#define DEADSYM_DRIVER_INPUT_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/state.h"
#include "text/datatypes.h"
#include "text/file_system.h"
#include "text/output.h"

namespace deadsym {

// Printed for a datatype file that cannot be opened, by whoever named it.
inline constexpr Format kErrorLoadingDatatypes = "\n Error loading datatypes from file: %s";

// Appends the names of a list file to `sources`, kept in `names`, reading a datatype file into
// `datatypes` at once for every line that begins with '!'. Returns the number of names appended, or
// -1 if the list file cannot be opened. The names of datatype files that cannot be opened go to
// `unreadableDatatypes` if given.
int64_t loadListFile(const std::string& name, FileSystem& files, SourceFileList& sources,
                     NamePool& names, DatatypeTable& datatypes, Output& out,
                     std::vector<std::string>* unreadableDatatypes = nullptr);

// Appends every line of a datatype file, cleaned, to `datatypes`. False if the file cannot be
// opened.
bool loadDatatypeFile(const std::string& name, FileSystem& files, DatatypeTable& datatypes);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_INPUT_FILES_H_
