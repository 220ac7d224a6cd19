/*
 * Counts, for each line, the references it makes to declared globals, locals, procedures and
 * labels. Quiet runs hand the line to the ReferenceCounter's counting calls, which keep counts by
 * name. Verbose runs visit each referenced record, print it and raise its refCount at once. Under
 * MASM, macro bodies are kept so that an invocation can replay them against the open procedure's
 * locals. Each procedure's text is kept until it ends, when its own labels are counted, settled
 * and copied into procsAndLabels.
 */
#include "analysis/references.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "text/match.h"

namespace deadsym {
namespace {

constexpr Format kVariableReferenced = "\n Variable referenced: %s";
constexpr Format kLocalReferenced = "\n Local variable referenced: %s";
constexpr Format kProcLabelReferenced = "\n %s referenced: %s at line %d";

}  // namespace

// Verbose runs print a line for every record referenced, so they visit the records; the
// others let the counter count records of one name together.

void countGlobalRefs(AnalysisState& state, std::string_view line) {
  // Counts kept here reach the records' refCount only when settleReferences() settles the counter
  // after pass 4.
  if (!state.settings.verbose) {
    state.references.countGlobals(line, state.found.globalVars);
    return;
  }
  for (const Symbol* symbol : state.references.referencedGlobals(line, state.found.globalVars)) {
    state.out.print(kVariableReferenced, symbol->name);
    // Raised through a const pointer, so refCount must be a mutable field.
    ++symbol->refCount;
  }
}

void countLocalRefs(AnalysisState& state, std::string_view line) {
  if (!state.settings.verbose) {
    state.references.countLocals(line, state.found.procLocals.records());
    return;
  }
  for (const Symbol* symbol :
       state.references.referencedLocals(line, state.found.procLocals.records())) {
    state.out.print(kLocalReferenced, symbol->name);
    ++symbol->refCount;
  }
}

void closeProcedure(AnalysisState& state) {
  // settleProcedureLabels() returns at once when no PROC is open, so calling it here is harmless
  // outside one.
  if (state.settings.masm.names) settleProcedureLabels(state);
  // A null list tells close() not to keep the referenced locals anywhere.
  state.found.procLocals.close(
      state.references, state.found.unrefLocals,
      state.settings.keepsReferencedLocals ? &state.found.referencedLocals : nullptr);
  state.at.standing.insideProc = false;
}

void noteMacroLine(AnalysisState& state, std::string_view counted, std::string_view word1) {
  MasmFileState& file = state.at.masmFile;
  // The opening line starts an empty entry named by its first word and is not stored itself.
  if (file.opensMacro) {
    file.macros.push_back({std::string(word1), {}});
  } else if (file.macroDepth > 0 && !file.macros.empty()) {
    // Not the ENDM that closes it, which leaves the depth at 0.
    file.macros.back().lines.emplace_back(counted);
  }
}

void countMacroRefs(AnalysisState& state, std::string_view word1, std::string_view word2) {
  const MasmFileState& file = state.at.masmFile;
  // With no macros or no open locals, replaying a body could add nothing.
  if (file.macros.empty() || state.found.procLocals.empty()) return;
  // 'patch a, b', or 'lbl: patch a, b'.
  for (const MasmFileState::Macro& macro : file.macros) {
    if (!equalsIgnoreCase(word1, macro.name) &&
        !(word1.ends_with(':') && equalsIgnoreCase(word2, macro.name))) {
      continue;
    }
    // Each body line counts as a line of the procedure, so a local named on three body lines gains
    // three references.
    for (const std::string& line : macro.lines)
      countLocalRefs(state, line);
    // Only the first macro whose name matches is replayed.
    return;
  }
}

void noteProcedureLine(AnalysisState& state, std::string_view counted, std::string_view word2) {
  MasmFileState& file = state.at.masmFile;
  if (!file.inProcedure || !countsProcLabelRefs(word2)) return;
  // procedureText is the counted lines joined, and procedureLines holds each line's end offset in
  // it, with its line number, in ascending order.
  file.procedureText.append(counted);
  file.procedureLines.emplace_back(file.procedureText.size(), state.at.lineNumber);
}

namespace {

// Up to this many labels of one procedure, their names are searched for in its text first.
constexpr size_t kFewLabels = 8;

}  // namespace

void settleProcedureLabels(AnalysisState& state) {
  MasmFileState& file = state.at.masmFile;
  if (!file.inProcedure) return;
  file.inProcedure = false;
  if (!file.procedureLabels.empty()) {
    ReferenceCounter& counter = state.references;
    const std::string_view text = file.procedureText;
    const auto& lines = file.procedureLines;
    // A procedure has a few labels of its own: the lines that hold one of their names at all
    // are found by searching the procedure's text for each, and only they are counted.
    std::vector<bool> holds(lines.size(), file.procedureLabels.size() > kFewLabels);
    if (file.procedureLabels.size() <= kFewLabels) {
      for (const Symbol& label : file.procedureLabels) {
        for (size_t at = text.find(label.name); at != std::string_view::npos;
             at = text.find(label.name, at + 1)) {
          const auto line =
              std::upper_bound(lines.begin(), lines.end(), at,
                               [](size_t offset, const std::pair<size_t, int64_t>& end) {
                                 return offset < end.first;
                               });
          holds[static_cast<size_t>(line - lines.begin())] = true;
        }
      }
    }
    // Each line is text[begin, end), where begin is the previous line's end.
    size_t begin = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      const auto& [end, lineNumber] = lines[k];
      const std::string_view line = text.substr(begin, end - begin);
      begin = end;
      if (!holds[k]) continue;
      if (!state.settings.verbose) {
        counter.countOwnLabels(line, file.procedureLabels);
        continue;
      }
      for (const Symbol* symbol : counter.referencedOwnLabels(line, file.procedureLabels)) {
        state.out.print(kProcLabelReferenced, "Label", symbol->name, lineNumber);
        ++symbol->refCount;
      }
    }
    // Settled before the copies below are made, so that the copies carry the counts.
    counter.settleOwnLabels(file.procedureLabels);
    // Counted now: pass 4, which counts the other labels by name, leaves them alone.
    for (Symbol symbol : file.procedureLabels) {
      // Only the copies are marked; the originals are cleared just after.
      symbol.scoped = true;
      state.found.procsAndLabels.push_back(symbol);
    }
  }
  file.procedureLabels.clear();
  file.procedureText.clear();
  file.procedureLines.clear();
}

void countProcLabelRefs(AnalysisState& state, std::string_view wholeLine, std::string_view word2,
                        int64_t lineNumber) {
  if (!countsProcLabelRefs(word2)) return;
  if (!state.settings.verbose) {
    state.references.countProcsAndLabels(wholeLine, state.found.procsAndLabels);
    return;
  }
  for (const Symbol* symbol :
       state.references.referencedProcsAndLabels(wholeLine, state.found.procsAndLabels)) {
    state.out.print(kProcLabelReferenced, symbol->isLabel ? "Label" : "Procedure", symbol->name,
                    lineNumber);
    ++symbol->refCount;
  }
}

bool countsProcLabelRefs(std::string_view word2) {
  return !equalsIgnoreCase(word2, "endp") && !equalsIgnoreCase(word2, "proto") &&
         !equalsIgnoreCase(word2, "proc");
}

// Neither call prints or visits records, so the counts stay with `counter` until it is settled.
void countLineRefs(ReferenceCounter& counter, const SymbolList& globals,
                   const SymbolList& procsAndLabels, std::string_view line,
                   std::string_view word2) {
  counter.countGlobals(line, globals);
  if (countsProcLabelRefs(word2)) counter.countProcsAndLabels(line, procsAndLabels);
}

void settleReferences(AnalysisState& state) {
  // Settling must come first, because counts not yet settled are lost when the indexes are
  // cleared.
  state.references.settle(state.found.globalVars, state.found.procsAndLabels);
  state.references.forgetIndexes();
}

}  // namespace deadsym
