// One reading of one source file, line by line, as every pass that reads files does it.
#ifndef DEADSYM_DRIVER_READ_SOURCE_H_
#define DEADSYM_DRIVER_READ_SOURCE_H_

#include "analysis/state.h"
#include "text/line_reader.h"

namespace deadsym {

// Reads the open file of `reader` to its end: numbers, cleans and dispatches every line.
void readSourceFile(AnalysisState& state, LineReader& reader);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_READ_SOURCE_H_
