// Reading sources as the assembler does (--masm): which lines declare nothing, which are no
// source at all, and the anonymous labels '@@:' that '@F' and '@B' reach.
#ifndef DEADSYM_ANALYSIS_MASM_READING_H_
#define DEADSYM_ANALYSIS_MASM_READING_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/symbol.h"

namespace deadsym {

struct AnalysisState;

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

// Called for every non-empty line before it is dispatched. False for a line of a COMMENT
// block, which is skipped whole. Sets state.masmFile.declaresNothing for a line of a macro
// body or a line that goes on from the one before.
bool beginMasmLine(AnalysisState& state, std::string_view line);

// Called after a line was dispatched: notes whether the next line goes on from it.
void endMasmLine(AnalysisState& state, std::string_view line);

// Pass 3: a label called '@@' was recorded.
void noteAnonymousLabel(AnalysisState& state, Symbol& label);

// Pass 4: an '@@:' is referenced when an '@F' stands between the previous '@@:' of the file
// and it, or an '@B' between it and the next '@@:'.
void countAnonymousLabelRefs(AnalysisState& state, std::string_view line);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_MASM_READING_H_
