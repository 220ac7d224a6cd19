/*
 * Reads one source file for pass 3 or 4, skipping blank lines and, under --masm, COMMENT blocks
 * and lines the MASM state rejects, and hands each cleaned line to dispatchLine.
 */
#include "driver/read_source.h"

#include "analysis/dispatch.h"
#include "analysis/masm_reading.h"
#include "analysis/reach_recorder.h"
#include "analysis/suppression.h"
#include "text/clean.h"

namespace deadsym {

void readSourceFile(AnalysisState& state, LineReader& reader) {
  std::string_view text;
  const bool masm = state.settings.masm.names;
  // Only pass 4 records, so the lines that follow are credited to this file.
  if (state.at.pass == 4 && state.reachRecorder != nullptr)
    state.reachRecorder->beginFile(state.at.currentFile);
  while (reader.read(kSourceReadLimit, &text)) {
    // Counted before any skip, so line numbers stay those of the file.
    ++state.at.lineNumber;
    if (masm && inCommentBlock(state.at.masmFile, text)) continue;
    const std::string_view line = cleanView(text);
    if (line.empty()) continue;
    if (masm && !beginMasmLine(state.at.masmFile, line, text)) continue;
    if (state.settings.keepComments) state.at.lineKeeps = asksToKeep(text);
    const std::string_view dispatched = dispatchLine(state, line, reader);
    // The MASM state advances on what dispatch returned, not on the cleaned line.
    if (masm) endMasmLine(state.at.masmFile, state.at.pass, dispatched);
  }
  if (masm) endMasmModule(state);
}

}  // namespace deadsym
