#include "analysis/declarations.h"

#include <memory>

#include "text/clean.h"

namespace deadsym {
namespace {

constexpr Format kFoundGlobal = "\n Found global variable: %s at line %d";
constexpr Format kFoundLocal = "\n Found local variable: %s at line %d.";
constexpr Format kFoundProcedure = "\n Found/Entering procedure: %s";
constexpr Format kFoundLabel = "\n Found label: %s";

std::unique_ptr<Symbol> makeSymbol(const AnalysisState& state, std::string_view name) {
  auto symbol = std::make_unique<Symbol>();
  symbol->name = name;
  symbol->line = state.lineNumber;
  symbol->fileName = state.currentFile;
  return symbol;
}

}  // namespace

void recordGlobalVar(AnalysisState& state, std::string_view word1) {
  auto symbol = makeSymbol(state, word1);
  if (state.verbose) state.out.print(kFoundGlobal, word1, state.lineNumber);
  state.globalVars.push_back(std::move(symbol));
}

void recordProcedure(AnalysisState& state, std::string_view word1) {
  state.insideProc = true;
  if (state.verbose) state.out.print(kFoundProcedure, word1);
  state.procsAndLabels.push_back(makeSymbol(state, word1));
  state.currentProc = state.names.intern(word1);
}

void checkLabel(AnalysisState& state, std::string_view word1) {
  const size_t colon = word1.find(':');
  if (colon == std::string_view::npos) return;
  state.insideProc = true;
  const std::string_view name = word1.substr(0, colon);
  if (state.verbose) state.out.print(kFoundLabel, name);
  auto symbol = makeSymbol(state, name);
  symbol->isLabel = true;
  state.procsAndLabels.push_back(std::move(symbol));
}

void readLocalList(AnalysisState& state, std::string_view wholeLine, LineReader& reader) {
  // LOCAL lines are few: a string of their own costs nothing that matters.
  std::string rest;
  // Drop the keyword: everything before the first blank or tab.
  const size_t blank = wholeLine.find_first_of(" \t");
  rest.assign(blank == std::string_view::npos ? std::string_view() : wholeLine.substr(blank));
  cleanLine(rest);
  for (;;) {
    // An item's name ends at its first ':' or '[' and nowhere else.
    const size_t cut = rest.find_first_of(":[");
    const std::string_view name = std::string_view(rest).substr(0, cut);
    auto symbol = makeSymbol(state, name);
    symbol->procName = state.currentProc;
    state.procLocals.push_back(std::move(symbol));
    if (state.verbose) state.out.print(kFoundLocal, name, state.lineNumber);
    if (cut == std::string::npos) break;
    const size_t comma = rest.find(',', cut);
    if (comma == std::string::npos) break;
    rest.erase(0, comma + 1);
    cleanLine(rest);
    if (rest.empty()) {
      // The ',' ended its line: the list goes on on the next line of the file.
      std::string_view next;
      if (!reader.read(kSourceReadLimit, &next)) break;
      ++state.lineNumber;
      rest.assign(next);
      cleanLine(rest);
    }
  }
}

}  // namespace deadsym
