#include "analysis/references.h"

#include "text/match.h"

namespace deadsym {
namespace {

constexpr Format kVariableReferenced = "\n Variable referenced: %s";
constexpr Format kLocalReferenced = "\n Local variable referenced: %s";
constexpr Format kProcLabelReferenced = "\n %s referenced: %s at line %d";

// Below this many records, testing each in turn is cheaper than scanning through an index.
constexpr size_t kIndexThreshold = 8;

// Calls visit(symbol) for every record of `list` that `line` references, in list order.
template <typename Visit>
void forEachReference(const AnalysisState& state, ReferenceIndex& index, const SymbolList& list,
                      uint64_t generation, std::string_view line, bool labelCheck, Visit&& visit) {
  if (state.simpleMatching || list.size() < kIndexThreshold) {
    for (const auto& symbol : list) {
      if (isReference(line, symbol->name, labelCheck && symbol->isLabel)) visit(*symbol);
    }
    return;
  }
  index.update(list, generation);
  index.forEachReference(line, list, labelCheck, visit);
}

}  // namespace

bool isReference(std::string_view text, std::string_view name, bool isLabel) {
  const size_t at = text.find(name);
  if (at == std::string_view::npos) return false;
  const size_t after = at + name.size();
  if (isLabel && after < text.size() && text[after] == ':') return false;
  return containsWord(text, name);
}

void countGlobalRefs(AnalysisState& state, std::string_view line) {
  forEachReference(state, state.globalIndex, state.globalVars, 0, line, false, [&](Symbol& symbol) {
    if (state.verbose) state.out.print(kVariableReferenced, symbol.name);
    ++symbol.refCount;
  });
}

void countLocalRefs(AnalysisState& state, std::string_view line) {
  forEachReference(state, state.localIndex, state.procLocals, state.procLocalsGeneration, line,
                   false, [&](Symbol& symbol) {
                     if (state.verbose) state.out.print(kLocalReferenced, symbol.name);
                     ++symbol.refCount;
                   });
}

void closeProcedure(AnalysisState& state) {
  for (auto& symbol : state.procLocals) {
    if (symbol->refCount == 0) state.unrefLocals.push_back(std::move(symbol));
  }
  state.procLocals.clear();  // releases the records that were referenced
  ++state.procLocalsGeneration;
  state.insideProc = false;
}

void countProcLabelRefs(AnalysisState& state, std::string_view wholeLine, std::string_view word2,
                        int64_t lineNumber) {
  if (equalsIgnoreCase(word2, "endp") || equalsIgnoreCase(word2, "proto") ||
      equalsIgnoreCase(word2, "proc")) {
    return;
  }
  forEachReference(state, state.procLabelIndex, state.procsAndLabels, 0, wholeLine, true,
                   [&](Symbol& symbol) {
                     if (state.verbose) {
                       state.out.print(kProcLabelReferenced, symbol.isLabel ? "Label" : "Procedure",
                                       symbol.name, lineNumber);
                     }
                     ++symbol.refCount;
                   });
}

}  // namespace deadsym
