#include "analysis/discovery.h"

#include "text/datatypes.h"
#include "text/match.h"

namespace deadsym {
namespace {

constexpr Format kIncludingFile = "\n Including file: %s";
constexpr Format kIncludeCycle = " - INCLUDE CYCLE, SKIPPED!";
constexpr Format kAddingDatatype = "\n Adding datatype: %s at line %d";
constexpr Format kEquDatatype = "\n Found EQU'd datatype: %s = %s";
constexpr Format kTypedefDatatype = "\n Found TYPEDEF'd datatype: %s = %s";

// True if `name` is the file being read or any file on the chain of includes that led to it:
// spelt the same, or another name of the same file ('./x.asm' in x.asm, 'X.ASM' on Windows).
bool includesItself(const AnalysisState& state, std::string_view name,
                    const std::optional<FileIdentity>& target) {
  for (int64_t at = static_cast<int64_t>(state.at.currentEntry); at >= 0;
       at = state.sourceFiles[at].includedBy) {
    const SourceFile& includer = state.sourceFiles[at];
    if (includer.name == name) return true;
    if (target.has_value() && includer.identity() == target) return true;
  }
  return false;
}

// An alias or type made by pass 2, noted for other programs when the reading is taped.
void learnDatatype(AnalysisState& state, std::string_view name) {
  if (state.hooks.datatypeQuestions != nullptr) state.hooks.datatypeQuestions->learnt(name);
  state.datatypes.append(name);
}

// Under --masm: 'NAME TYPEDEF T' when T is a datatype, a pointer ('PTR T') or a procedure
// type ('PROTO ...'), and 'NAME TEXTEQU <T>' when T is a datatype.
bool learnMasmType(AnalysisState& state, std::string_view word1, std::string_view word2,
                   std::string_view word3) {
  const bool typedefLine = equalsIgnoreCase(word2, "typedef");
  if (!typedefLine && !equalsIgnoreCase(word2, "textequ")) return false;
  std::string target(word3);
  removeAngleBrackets(target);
  const bool known =
      isDatatype(state.datatypes, target, state.hooks.datatypeQuestions) ||
      (typedefLine && (equalsIgnoreCase(target, "ptr") || equalsIgnoreCase(target, "proto")));
  if (!known) return true;
  if (state.settings.verbose) state.out.print(kTypedefDatatype, word1, target);
  learnDatatype(state, word1);
  return true;
}

}  // namespace

bool followInclude(AnalysisState& state, std::string_view word1, std::string_view word2) {
  if (!equalsIgnoreCase(word1, "include")) return false;
  state.out.print(kIncludingFile, word2);
  // Looked up as the assembler does, when asked to; the list then holds the name it was found
  // under, and a file already in the list is not added again.
  std::string name(word2);
  std::optional<FileIdentity> identity;
  if (state.includeSearch) {
    // The module being assembled heads the chain of includes that led here.
    int64_t module = static_cast<int64_t>(state.at.currentEntry);
    while (state.sourceFiles[module].includedBy >= 0)
      module = state.sourceFiles[module].includedBy;
    const PathSearch::Found& found = state.includeSearch->findInclude(
        word2, state.at.currentFile, state.sourceFiles[module].name);
    name = found.name;
    identity = found.identity;
  } else {
    identity = state.files.identify(name);
  }
  if (includesItself(state, name, identity)) {
    state.out.print(kIncludeCycle);
    return true;
  }
  // Looked up, a file is listed once: by its identity, or, when no file answers to the name,
  // by the name, so that a header that cannot be opened is reported once.
  if (state.includeSearch && (identity.has_value() ? !state.knownFiles.insert(*identity).second
                                                   : !state.missingFiles.insert(name).second)) {
    return true;
  }
  state.sourceFiles.emplace_back(state.names, name, static_cast<int64_t>(state.at.currentEntry));
  state.sourceFiles.back().includeLine = state.at.lineNumber;
  return true;
}

bool opensStructure(std::string_view word) {
  return equalsIgnoreCase(word, "struct") || equalsIgnoreCase(word, "struc") ||
         equalsIgnoreCase(word, "union");
}

void addStructDatatype(AnalysisState& state, std::string_view word1) {
  if (state.settings.verbose) state.out.print(kAddingDatatype, word1, state.at.lineNumber);
  state.datatypes.append(word1);
}

void removeAngleBrackets(std::string& word) {
  for (size_t at = word.find_first_of("<>"); at != std::string::npos;
       at = word.find_first_of("<>")) {
    word.erase(at, at + 1);  // erase clips the count at the end of the word
  }
}

bool mayLearnAlias(const AnalysisState& state, std::string_view word2) {
  return equalsIgnoreCase(word2, "equ") || (!word2.empty() && word2[0] == '=') ||
         (state.settings.masm.names &&
          (equalsIgnoreCase(word2, "typedef") || equalsIgnoreCase(word2, "textequ")));
}

void learnEquAlias(AnalysisState& state, std::string_view word1, std::string_view word2,
                   std::string_view word3) {
  if (!mayLearnAlias(state, word2)) return;
  if (state.settings.masm.names && learnMasmType(state, word1, word2, word3)) return;
  const bool alias = equalsIgnoreCase(word2, "equ") || (!word2.empty() && word2[0] == '=');
  if (!alias) return;
  std::string target(word3);
  removeAngleBrackets(target);
  if (!isDatatype(state.datatypes, target, state.hooks.datatypeQuestions)) return;
  if (state.settings.verbose) state.out.print(kEquDatatype, word1, target);
  learnDatatype(state, word1);
}

}  // namespace deadsym
