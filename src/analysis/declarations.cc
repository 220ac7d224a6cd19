#include "analysis/declarations.h"

#include "analysis/masm_reading.h"
#include "analysis/references.h"
#include "analysis/suppression.h"
#include "text/clean.h"

namespace deadsym {
namespace {

constexpr Format kFoundGlobal = "\n Found global variable: %s at line %d";
constexpr Format kFoundLocal = "\n Found local variable: %s at line %d.";
constexpr Format kFoundProcedure = "\n Found/Entering procedure: %s";
constexpr Format kFoundLabel = "\n Found label: %s";

Symbol makeSymbol(AnalysisState& state, std::string_view name) {
  Symbol symbol;
  symbol.name = state.names.keep(name);
  symbol.line = state.at.lineNumber;
  symbol.fileName = state.at.currentFile;
  symbol.kept = state.at.lineKeeps;
  return symbol;
}

}  // namespace

void recordGlobalVar(AnalysisState& state, std::string_view word1) {
  Symbol symbol = makeSymbol(state, word1);
  if (state.settings.verbose) state.out.print(kFoundGlobal, word1, state.at.lineNumber);
  state.found.globalVars.push_back(symbol);
}

void recordProcedure(AnalysisState& state, std::string_view word1, std::string_view afterProc) {
  // A PROC that opens before the last one ended ends that one's own labels.
  if (state.settings.masm.names) {
    settleProcedureLabels(state);
    state.at.masmFile.inProcedure = true;
  }
  state.at.standing.insideProc = true;
  if (state.settings.verbose) state.out.print(kFoundProcedure, word1);
  Symbol symbol = makeSymbol(state, word1);
  // A DLL's loader and its users call what the PROC line exports.
  symbol.exported = state.settings.masm.names && procExports(afterProc);
  // The code before it that runs on into it enters it, as a call would.
  if (state.settings.masm.names && state.at.masmFile.fallsThrough) symbol.refCount = 1;
  state.found.procsAndLabels.push_back(symbol);
  state.at.standing.currentProc = state.names.intern(word1);
}

void checkLabel(AnalysisState& state, std::string_view word1) {
  const size_t colon = word1.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = word1.substr(0, colon);
  // Under --masm a label is a name: not the blank before a continued PROTO's ':TYPE', nor a
  // quoted 'http' nor a segment register ('es:[edi]').
  if (state.settings.masm.names && !canNameSymbol(name)) return;
  // 'name::' is global wherever it stands.
  recordLabel(state, name, colon + 1 == word1.size() || word1[colon + 1] != ':');
}

void recordLabel(AnalysisState& state, std::string_view name, bool mayBeOwn) {
  state.at.standing.insideProc = true;
  if (state.settings.verbose) state.out.print(kFoundLabel, name);
  Symbol symbol = makeSymbol(state, name);
  symbol.isLabel = true;
  MasmFileState& file = state.at.masmFile;
  const bool masm = state.settings.masm.names;
  if (masm && name == "@@") {
    state.found.procsAndLabels.push_back(symbol);
    noteAnonymousLabel(state);
  } else if (masm && mayBeOwn && file.inProcedure && file.labelsScoped) {
    file.procedureLabels.push_back(symbol);
  } else {
    state.found.procsAndLabels.push_back(symbol);
  }
}

namespace {

// A LOCAL list as the assembler reads it (--masm): comma-separated items, each named up to its
// ':' or '[' with blanks and tabs around the name trimmed ('hBmpD   :DWORD' declares hBmpD);
// an item without a type is a local of its own. A list whose line ends with ',' or '\' goes on
// on the next line; a blank or comment-only line ends it.
void readMasmLocalList(AnalysisState& state, std::string_view list, LineReader& reader) {
  std::string rest(list);  // a copy: reading on from the file moves the reader's buffer
  for (;;) {
    const bool joined = !rest.empty() && rest.back() == '\\';
    if (joined) rest = std::string(cleanView(std::string_view(rest).substr(0, rest.size() - 1)));
    std::string_view items = rest;
    while (!items.empty()) {
      const size_t comma = items.find(',');
      std::string_view item = items.substr(0, comma);
      items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
      item = item.substr(0, item.find_first_of(":["));
      const size_t first = item.find_first_not_of(" \t");
      if (first == std::string_view::npos) continue;
      item = item.substr(first, item.find_last_not_of(" \t") + 1 - first);
      Symbol symbol = makeSymbol(state, item);
      symbol.procName = state.at.standing.currentProc;
      state.found.procLocals.add(symbol);
      if (state.settings.verbose) state.out.print(kFoundLocal, item, state.at.lineNumber);
    }
    if (!joined && (rest.empty() || rest.back() != ',')) break;
    std::string_view next;
    if (!reader.read(kSourceReadLimit, &next)) break;
    ++state.at.lineNumber;
    rest.assign(cleanView(next));
  }
}

}  // namespace

void readLocalList(AnalysisState& state, std::string_view wholeLine, LineReader& reader) {
  if (state.settings.masm.names) {
    const size_t blank = wholeLine.find_first_of(" \t");
    if (blank != std::string_view::npos)
      readMasmLocalList(state, cleanView(wholeLine.substr(blank)), reader);
    return;
  }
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
    Symbol symbol = makeSymbol(state, name);
    symbol.procName = state.at.standing.currentProc;
    state.found.procLocals.add(symbol);
    if (state.settings.verbose) state.out.print(kFoundLocal, name, state.at.lineNumber);
    if (cut == std::string::npos) break;
    const size_t comma = rest.find(',', cut);
    if (comma == std::string::npos) break;
    rest.erase(0, comma + 1);
    cleanLine(rest);
    if (rest.empty()) {
      // The ',' ended its line: the list goes on on the next line of the file.
      std::string_view next;
      if (!reader.read(kSourceReadLimit, &next)) break;
      ++state.at.lineNumber;
      rest.assign(next);
      cleanLine(rest);
    }
  }
}

DeclarationsTape::Point DeclarationsTape::pointOf(const AnalysisState& state) {
  return {state.at.standing, !state.found.procLocals.empty(), state.found.procLocals.version()};
}

void DeclarationsTape::begin(const AnalysisState& state) {
  start_ = pointOf(state);
  globals_[0] = state.found.globalVars.size();
  procsAndLabels_[0] = state.found.procsAndLabels.size();
  unrefLocals_[0] = state.found.unrefLocals.size();
  referencedLocals_[0] = state.found.referencedLocals.size();
}

bool DeclarationsTape::end(const AnalysisState& state) {
  end_ = pointOf(state);
  globals_[1] = state.found.globalVars.size();
  procsAndLabels_[1] = state.found.procsAndLabels.size();
  unrefLocals_[1] = state.found.unrefLocals.size();
  referencedLocals_[1] = state.found.referencedLocals.size();
  lines_ = state.at.lineNumber;
  if (start_.localsOpen) return end_.localsVersion == start_.localsVersion;
  return !end_.localsOpen;
}

bool DeclarationsTape::fits(const AnalysisState& state) const {
  return pointOf(state) == start_;
}

namespace {

// Copies of the records [from, to) of `list`, appended to it, as declared in the current file.
// Nothing counted them yet: globals, procedures and labels are counted in pass 4, and the
// locals here are those judged unreferenced, or, kept apart, referenced.
void repeatRecords(AnalysisState& state, SymbolList& list, const size_t (&range)[2]) {
  for (size_t k = range[0]; k < range[1]; ++k) {
    Symbol symbol = list[k];
    symbol.fileName = state.at.currentFile;
    list.push_back(symbol);
  }
}

}  // namespace

void DeclarationsTape::repeat(AnalysisState& state) const {
  repeatRecords(state, state.found.globalVars, globals_);
  repeatRecords(state, state.found.procsAndLabels, procsAndLabels_);
  repeatRecords(state, state.found.unrefLocals, unrefLocals_);
  repeatRecords(state, state.found.referencedLocals, referencedLocals_);
  state.at.standing = end_.standing;
  state.at.lineNumber = lines_;
}

}  // namespace deadsym
