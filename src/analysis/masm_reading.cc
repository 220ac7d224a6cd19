#include "analysis/masm_reading.h"

#include "analysis/state.h"
#include "text/clean.h"
#include "text/match.h"

namespace deadsym {
namespace {

// Blocks that the assembler closes with ENDM.
bool opensRepeatBlock(std::string_view word) {
  for (std::string_view keyword : {"FOR", "FORC", "IRP", "IRPC", "REPEAT", "REPT", "WHILE"}) {
    if (equalsIgnoreCase(word, keyword)) return true;
  }
  return false;
}

}  // namespace

bool beginMasmLine(AnalysisState& state, std::string_view line) {
  MasmFileState& file = state.masmFile;
  if (file.commentEnd != 0) {
    // The block ends on the line that holds its closing character, which goes with it.
    if (line.find(file.commentEnd) != std::string_view::npos) file.commentEnd = 0;
    return false;
  }
  std::string_view rest = line;
  const std::string_view word1 = takeCleanWord(rest);
  if (equalsIgnoreCase(word1, "comment")) {
    // 'COMMENT x ... x': x is the first character after the keyword.
    const std::string_view text = cleanView(rest);
    if (!text.empty() && text.substr(1).find(text[0]) == std::string_view::npos) {
      file.commentEnd = text[0];
    }
    return false;
  }
  const std::string_view word2 = takeCleanWord(rest);
  file.declaresNothing = file.continues;
  if (file.macroDepth > 0) {
    file.declaresNothing = true;
    if (equalsIgnoreCase(word1, "endm")) {
      --file.macroDepth;
    } else if (equalsIgnoreCase(word2, "macro") || opensRepeatBlock(word1)) {
      ++file.macroDepth;
    }
  } else if (equalsIgnoreCase(word2, "macro")) {
    // The macro's own line declares nothing either: its parameters are no globals.
    file.declaresNothing = true;
    file.macroDepth = 1;
  }
  return true;
}

void endMasmLine(AnalysisState& state, std::string_view line) {
  // A LOCAL list reads its own continuation lines; any other line that ends with ',' (a data
  // definition, a PROC parameter list, an invoke) goes on on the next line. Most lines end
  // otherwise, and need no word split off.
  if (line.empty() || line.back() != ',') {
    state.masmFile.continues = false;
    return;
  }
  std::string_view rest = line;
  state.masmFile.continues = !(state.pass == 3 && equalsIgnoreCase(takeCleanWord(rest), "local"));
}

void noteAnonymousLabel(AnalysisState& state, Symbol& label) {
  state.anonymousLabels.push_back({state.currentEntry, state.lineNumber, &label});
}

void countAnonymousLabelRefs(AnalysisState& state, std::string_view line) {
  MasmFileState& file = state.masmFile;
  std::vector<AnonymousLabel>& labels = state.anonymousLabels;
  size_t& next = state.nextAnonymousLabel;
  // Pass 4 meets the '@@:' lines in the order pass 3 recorded them.
  while (next < labels.size() &&
         (labels[next].entry < state.currentEntry ||
          (labels[next].entry == state.currentEntry && labels[next].line < state.lineNumber))) {
    ++next;
  }
  if (next < labels.size() && labels[next].entry == state.currentEntry &&
      labels[next].line == state.lineNumber) {
    file.lastAnonymous = labels[next++].symbol;
    if (file.forwardPending) ++file.lastAnonymous->refCount;
    file.forwardPending = false;
  }
  // Most lines hold no '@' at all: one search turns them away.
  if (line.find('@') == std::string_view::npos) return;
  if (containsWord(line, "@B", WordRule::kMasm) && file.lastAnonymous != nullptr) {
    ++file.lastAnonymous->refCount;
  }
  if (containsWord(line, "@F", WordRule::kMasm)) file.forwardPending = true;
}

}  // namespace deadsym
