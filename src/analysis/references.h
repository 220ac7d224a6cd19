// Counting the lines that reference declared symbols, and the verdict on a procedure's
// locals when it ends.
#ifndef DEADSYM_ANALYSIS_REFERENCES_H_
#define DEADSYM_ANALYSIS_REFERENCES_H_

#include <string_view>

#include "analysis/reference_counter.h"
#include "analysis/state.h"
#include "text/match.h"

namespace deadsym {

// Pass 4: every global variable named on the line gains one reference.
void countGlobalRefs(AnalysisState& state, std::string_view line);

// Pass 3, inside a procedure: every local of the open procedure named on the line gains one.
void countLocalRefs(AnalysisState& state, std::string_view line);

// Pass 3, at a procedure end: locals never referenced move to unrefLocals, the others are
// released, and the procedure is closed, its own labels settled.
void closeProcedure(AnalysisState& state);

// Pass 3 under --masm: a line of a macro this file defines, kept with the macro; and a line of
// a procedure that invokes one of them, whose body then references the procedure's locals as
// its own lines would.
void noteMacroLine(AnalysisState& state, std::string_view counted, std::string_view word1);
void countMacroRefs(AnalysisState& state, std::string_view word1, std::string_view word2);

// Pass 3 under --masm, inside a PROC: a line that may reference the procedure's own labels,
// as counted, kept until the procedure ends.
void noteProcedureLine(AnalysisState& state, std::string_view counted, std::string_view word2);

// Pass 3 under --masm, where a PROC ends (or the next one opens): its own labels gain one
// reference for each of its lines that names them, and join the procedures and labels.
void settleProcedureLabels(AnalysisState& state);

// Pass 4: every procedure and label named on the line gains one reference, unless word 2
// makes the line a PROC, ENDP or PROTO line.
void countProcLabelRefs(AnalysisState& state, std::string_view wholeLine, std::string_view word2,
                        int64_t lineNumber);

// Whether pass 4 counts references to procedures and labels on a line whose second word is
// `word2`: not on a PROC, ENDP or PROTO line.
bool countsProcLabelRefs(std::string_view word2);

// Pass 4 on a line when nothing is printed: the references that countGlobalRefs and
// countProcLabelRefs count, added to `counter`, which may be another than the state's.
void countLineRefs(ReferenceCounter& counter, const SymbolList& globals,
                   const SymbolList& procsAndLabels, std::string_view line, std::string_view word2);

// After pass 4, before the report: the counts kept by name reach the records, and the indexes
// of the names go, so that their memory serves the report.
void settleReferences(AnalysisState& state);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REFERENCES_H_
