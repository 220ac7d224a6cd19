// What the --masm reading keeps of the file being read, and of the anonymous labels pass 3 met.
#ifndef DEADSYM_ANALYSIS_MASM_FILE_H_
#define DEADSYM_ANALYSIS_MASM_FILE_H_

#include <cstddef>
#include <cstdint>

#include "analysis/symbol.h"

namespace deadsym {

// Where the reading of the current file stands; reset whenever a file is taken up.
struct MasmFileState {
  char commentEnd = 0;           // inside a COMMENT block: the character that ends it
  int macroDepth = 0;            // inside a macro body: how many MACRO and repeat blocks are open
  bool continues = false;        // the line before ended with ',': this one goes on with it
  bool declaresNothing = false;  // the line being dispatched is in a macro or goes on
  Symbol* lastAnonymous = nullptr;  // pass 4: the last '@@:' passed in this file
  bool forwardPending = false;      // pass 4: an '@F' since it, waiting for the next '@@:'
};

// An anonymous label as pass 3 met it: the list entry and line of its '@@:'.
struct AnonymousLabel {
  size_t entry = 0;
  int64_t line = 0;
  Symbol* symbol = nullptr;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_MASM_FILE_H_
