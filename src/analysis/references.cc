#include "analysis/references.h"

#include "text/match.h"

namespace deadsym {
namespace {

constexpr Format kVariableReferenced = "\n Variable referenced: %s";
constexpr Format kLocalReferenced = "\n Local variable referenced: %s";
constexpr Format kProcLabelReferenced = "\n %s referenced: %s at line %d";

}  // namespace

bool isReference(std::string_view text, std::string_view name, bool isLabel) {
  const size_t at = text.find(name);
  if (at == std::string_view::npos) return false;
  const size_t after = at + name.size();
  if (isLabel && after < text.size() && text[after] == ':') return false;
  return containsWord(text, name);
}

void countGlobalRefs(AnalysisState& state, std::string_view line) {
  for (Symbol* symbol : state.references.referencedGlobals(line, state.globalVars)) {
    if (state.verbose) state.out.print(kVariableReferenced, symbol->name);
    ++symbol->refCount;
  }
}

void countLocalRefs(AnalysisState& state, std::string_view line) {
  for (Symbol* symbol : state.references.referencedLocals(line, state.procLocals)) {
    if (state.verbose) state.out.print(kLocalReferenced, symbol->name);
    ++symbol->refCount;
  }
}

void closeProcedure(AnalysisState& state) {
  state.references.closeLocals(state.procLocals, state.unrefLocals);
  state.insideProc = false;
}

void countProcLabelRefs(AnalysisState& state, std::string_view wholeLine, std::string_view word2,
                        int64_t lineNumber) {
  if (equalsIgnoreCase(word2, "endp") || equalsIgnoreCase(word2, "proto") ||
      equalsIgnoreCase(word2, "proc")) {
    return;
  }
  for (Symbol* symbol :
       state.references.referencedProcsAndLabels(wholeLine, state.procsAndLabels)) {
    if (state.verbose) {
      state.out.print(kProcLabelReferenced, symbol->isLabel ? "Label" : "Procedure", symbol->name,
                      lineNumber);
    }
    ++symbol->refCount;
  }
}

}  // namespace deadsym
