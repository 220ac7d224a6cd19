// Reading sources as the assembler does (--masm): which lines declare nothing, which are no
// source at all, and the anonymous labels '@@:' that '@F' and '@B' reach.
#ifndef DEADSYM_ANALYSIS_MASM_READING_H_
#define DEADSYM_ANALYSIS_MASM_READING_H_

#include <string_view>

#include "analysis/symbol.h"

namespace deadsym {

struct AnalysisState;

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
