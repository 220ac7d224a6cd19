#include "analysis/masm_reading.h"

#include <algorithm>
#include <array>

#include "analysis/discovery.h"
#include "analysis/references.h"
#include "analysis/reserved_words.h"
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

// Repeat blocks that bind a name of their own: 'FOR arg, <a, b>'.
bool bindsName(std::string_view word) {
  for (std::string_view keyword : {"FOR", "FORC", "IRP", "IRPC"}) {
    if (equalsIgnoreCase(word, keyword)) return true;
  }
  return false;
}

// 'OPTION SCOPED', 'OPTION NOSCOPED, CASEMAP:NONE': what the module asks of the assembler
// that changes which symbol a name stands for.
void readOptions(MasmFileState& file, std::string_view options) {
  while (!options.empty()) {
    const size_t end = options.find_first_of(", \t");
    const std::string_view option = options.substr(0, end);
    options = end == std::string_view::npos ? std::string_view() : options.substr(end + 1);
    if (equalsIgnoreCase(option, "noscoped") || equalsIgnoreCase(option, "m510")) {
      file.labelsScoped = false;
    } else if (equalsIgnoreCase(option, "scoped") || equalsIgnoreCase(option, "nom510")) {
      file.labelsScoped = true;
    }
  }
}

// Lines that only print while the source is assembled.
bool printsMessage(std::string_view word) {
  return equalsIgnoreCase(word, "echo") || equalsIgnoreCase(word, "%out");
}

// The names of a comma-separated list, each up to the first character that cannot be part of
// a name ('hFile:REQ', 'args:VARARG', 'x:=<1>'): at most `most` of them.
void addListedNames(std::string_view list, size_t most, std::vector<std::string>& names) {
  while (!list.empty() && most > 0) {
    const size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const size_t first = item.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    item.remove_prefix(first);
    size_t end = 0;
    while (end < item.size() && isNameChar(item[end]))
      ++end;
    if (end > 0) names.emplace_back(item.substr(0, end));
    --most;
  }
}

// Notes the names a line of a macro binds: the parameters of a MACRO line, the variable of a
// repeat block, the names of a LOCAL line.
void noteMacroNames(MasmFileState& file, std::string_view word1, std::string_view word2,
                    std::string_view afterWord2, std::string_view afterWord1) {
  if (equalsIgnoreCase(word2, "macro")) {
    addListedNames(afterWord2, std::string_view::npos, file.macroNames);
  } else if (bindsName(word1)) {
    addListedNames(afterWord1, 1, file.macroNames);
  } else if (equalsIgnoreCase(word1, "local")) {
    addListedNames(afterWord1, std::string_view::npos, file.macroNames);
  }
}

// The names that stand before a ':' in a PROC line's parameters ('hWin:DWORD, lpData:PTR').
void addParameterNames(std::string_view text, std::vector<std::string>& names) {
  for (size_t colon = text.find(':'); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    size_t end = colon;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
      --end;
    size_t begin = end;
    while (begin > 0 && isNameChar(text[begin - 1]))
      --begin;
    if (begin < end) names.emplace_back(text.substr(begin, end - begin));
  }
}

bool goesOn(std::string_view line) {
  return !line.empty() && (line.back() == ',' || line.back() == '\\');
}

// The first two words of a line, and what follows each.
struct FirstWords {
  explicit FirstWords(std::string_view line) : afterWord2(line) {
    word1 = takeCleanWord(afterWord2);
    afterWord1 = afterWord2;
    word2 = masmWord2(takeCleanWord(afterWord2));
  }
  std::string_view word1, afterWord1, word2, afterWord2;
};

// Pass 4: follows the procedure being read, and notes the names its PROC and LOCAL lines give
// it. The ENDP line still stands in the procedure. True when the line gave it names.
bool noteOwnNames(MasmFileState& file, std::string_view line, const FirstWords& words) {
  if (file.ownNamesEnd) {
    file.ownNames.clear();
    file.ownNamesEnd = false;
  }
  if (file.ownNamesGoOn) {
    addParameterNames(line, file.ownNames);
    file.ownNamesGoOn = goesOn(line);
    return true;
  }
  if (file.inMacro || file.declaresNothing) return false;
  const std::string_view word1 = words.word1;
  const std::string_view word2 = words.word2;
  const std::string_view rest = words.afterWord2;
  if (equalsIgnoreCase(word2, "proc")) {
    file.ownNames.clear();
    addParameterNames(rest, file.ownNames);
    file.ownNamesGoOn = goesOn(line);
  } else if (equalsIgnoreCase(word2, "frame")) {
    // 'WndProc FRAME hwnd, uMsg': its parameters are names alone.
    file.ownNames.clear();
    addListedNames(rest, std::string_view::npos, file.ownNames);
    file.ownNamesGoOn = false;
  } else if (equalsIgnoreCase(word2, "endp") || equalsIgnoreCase(word1, "endf")) {
    file.ownNamesEnd = true;
    return false;
  } else if (equalsIgnoreCase(word1, "local")) {
    // LOCAL names stand before their ':' or '[', or alone: 'LOCAL buf[260]:BYTE, n'.
    addListedNames(words.afterWord1, std::string_view::npos, file.ownNames);
    file.ownNamesGoOn = goesOn(line);
  } else {
    return false;
  }
  return true;
}

// Blanks the procedure's own names out of the line as counted: one pass over the line's words
// from `from` on, each compared with the few names.
bool blankOwnNames(MasmFileState& file, std::string_view line, size_t from, bool blanked) {
  static const std::array<bool, 256> kNameChar = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[static_cast<size_t>(c)] = isNameChar(static_cast<char>(c));
    return table;
  }();
  const auto nameChar = [&](char c) { return kNameChar[static_cast<unsigned char>(c)]; };
  // Most words of a line are none of the names: their first characters turn them away.
  std::array<bool, 256> first{};
  for (const std::string& name : file.ownNames)
    first[static_cast<unsigned char>(name[0])] = true;
  const size_t size = line.size();
  size_t at = from;
  while (at < size) {
    while (at < size && !nameChar(line[at]))
      ++at;
    if (at == size) break;
    const size_t begin = at;
    while (at < size && nameChar(line[at]))
      ++at;
    if (!first[static_cast<unsigned char>(line[begin])]) continue;
    const std::string_view word = line.substr(begin, at - begin);
    for (const std::string& name : file.ownNames) {
      if (name != word) continue;
      if (!blanked) file.counted.assign(line);
      blanked = true;
      file.counted.replace(begin, word.size(), word.size(), ' ');
      break;
    }
  }
  return blanked;
}

// Replaces every place where `name` stands as a word of its own, as written, by blanks.
void blankOut(std::string& line, std::string_view name) {
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
    const size_t after = at + name.size();
    if ((at > 0 && isNameChar(line[at - 1])) || (after < line.size() && isNameChar(line[after])))
      continue;
    line.replace(at, name.size(), name.size(), ' ');
  }
}

// Blanks out the names of a LOCAL list: each item up to its ':' or '['.
void blankLocalItems(std::string& line, size_t listStart) {
  size_t at = listStart;
  while (at < line.size()) {
    const size_t comma = std::min(line.find(',', at), line.size());
    const size_t nameEnd = std::min(line.find_first_of(":[", at), comma);
    for (size_t k = at; k < nameEnd; ++k)
      line[k] = ' ';
    at = comma + 1;
  }
}

// Pass 4: what a line declares, blanked out of the line as counted, and the structures it
// opens or closes: the same tests as pass 3's, which this pass does not run. `line` is
// `file.counted` already when `inCounted`. True if the line as counted is `file.counted`.
bool blankDeclaration(MasmFileState& file, const DatatypeTable& datatypes, std::string_view line,
                      bool inCounted, DatatypeQuestions* questions, const FirstWords& words) {
  std::string_view rest = words.afterWord2;
  const std::string_view word1 = words.word1;
  const std::string_view afterWord1 = words.afterWord1;
  const std::string_view word2 = words.word2;
  const std::string_view word3 = takeCleanWord(rest);
  bool blanksWord1 = false;
  bool opens = opensStructure(word1);
  if (!opens && !word2.empty()) {
    if (file.structDepth > 0) {
      blanksWord1 = true;  // a field of the structure, or its name on the ENDS line
    } else {
      // A global (which opens no structure, whatever its word 2), or a procedure's own lines;
      // the name is tested last, as few lines declare.
      const bool global = declaresMasmData(datatypes, word2, word3, questions) ||
                          declaresMasmCodeLabel(word2, word3);
      const bool procedure = equalsIgnoreCase(word2, "proc") || equalsIgnoreCase(word2, "endp") ||
                             equalsIgnoreCase(word2, "proto") || equalsIgnoreCase(word2, "frame");
      blanksWord1 = (global || procedure) && canNameSymbol(word1);
    }
    if (!(blanksWord1 && file.structDepth == 0)) opens = opensStructure(word2);
  }
  if (opens) {
    ++file.structDepth;
  } else if (file.structDepth > 0 && standsAsWord(line, "ENDS")) {
    --file.structDepth;
  }
  const bool local = equalsIgnoreCase(word1, "local");
  if (!blanksWord1 && !local) return inCounted;
  if (!inCounted) file.counted.assign(line);
  if (blanksWord1) {
    file.counted.replace(0, word1.size(), word1.size(), ' ');
  } else {
    blankLocalItems(file.counted, static_cast<size_t>(afterWord1.data() - line.data()));
  }
  return true;
}

}  // namespace

bool declaresMasmData(const DatatypeTable& datatypes, std::string_view word2,
                      std::string_view word3, DatatypeQuestions* questions) {
  if (equalsIgnoreCase(word2, "label"))
    return !word3.empty() && !declaresMasmCodeLabel(word2, word3);
  if (equalsIgnoreCase(word3, "ptr")) return false;
  // Words are short: a loop of their own finds the brace sooner than a search.
  size_t initializer = 0;
  while (initializer < word2.size() && word2[initializer] != '<' && word2[initializer] != '{')
    ++initializer;
  if (initializer == 0) return false;
  return isDatatype(datatypes, word2.substr(0, initializer), questions);
}

bool declaresMasmCodeLabel(std::string_view word2, std::string_view word3) {
  if (!equalsIgnoreCase(word2, "label")) return false;
  for (std::string_view type : {"NEAR", "FAR", "PROC", "NEAR16", "NEAR32", "FAR16", "FAR32"}) {
    if (equalsIgnoreCase(word3, type)) return true;
  }
  return false;
}

bool canNameSymbol(std::string_view name) {
  return !name.empty() && name.find_first_of("\"':") == std::string_view::npos &&
         !isReservedWord(name);
}

bool standsAsWord(std::string_view line, std::string_view keyword) {
  char quote = 0;  // inside a string or a character constant ('endp'): the quote that ends it
  for (size_t at = 0; at + keyword.size() <= line.size(); ++at) {
    const char c = line[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (!equalsIgnoreCase(line.substr(at, keyword.size()), keyword)) continue;
    const size_t after = at + keyword.size();
    if ((at == 0 || !isNameChar(line[at - 1])) &&
        (after == line.size() || !isNameChar(line[after]))) {
      return true;
    }
  }
  return false;
}

bool inCommentBlock(MasmFileState& file, std::string_view text) {
  if (file.commentEnd == 0) return false;
  // The block ends on the line that holds its closing character, which goes with it.
  if (text.find(file.commentEnd) != std::string_view::npos) file.commentEnd = 0;
  return true;
}

std::string_view masmWord2(std::string_view word2) {
  if (word2.size() == 5 && word2.back() == ',' && equalsIgnoreCase(word2.substr(0, 4), "proc"))
    return word2.substr(0, 4);
  return word2;
}

bool beginMasmLine(MasmFileState& file, std::string_view line, std::string_view text) {
  std::string_view rest = line;
  const std::string_view word1 = takeCleanWord(rest);
  if (equalsIgnoreCase(word1, "comment")) {
    // 'COMMENT x ... x': x is the first character after the keyword. The assembler reads the
    // rest of the line as the block's text, a ';' in it included.
    const size_t keyword = static_cast<size_t>(word1.data() - text.data());
    std::string_view block = text.substr(keyword + word1.size());
    block.remove_prefix(std::min(block.find_first_not_of(" \t"), block.size()));
    if (!block.empty() && block.substr(1).find(block[0]) == std::string_view::npos &&
        block[0] != '\r' && block[0] != '\n') {
      file.commentEnd = block[0];
    }
    return false;
  }
  // 'echo WARNING duplicate include file query.inc' names nothing.
  if (printsMessage(word1) && !file.continues) return false;
  const std::string_view afterWord1 = rest;
  const std::string_view word2 = takeCleanWord(rest);
  file.declaresNothing = file.continues;
  file.inMacro = file.macroDepth > 0;
  file.opensMacro = false;
  if (file.macroDepth == 0 && !file.continues && equalsIgnoreCase(word1, "option")) {
    readOptions(file, afterWord1);
  }
  if (file.macroDepth > 0) {
    file.declaresNothing = true;
    if (equalsIgnoreCase(word1, "endm")) {
      --file.macroDepth;
    } else if (equalsIgnoreCase(word2, "macro") || opensRepeatBlock(word1)) {
      ++file.macroDepth;
    }
    if (!file.continues) noteMacroNames(file, word1, word2, rest, afterWord1);
  } else if (equalsIgnoreCase(word2, "macro")) {
    // The macro's own line declares nothing either: its parameters are no globals.
    file.declaresNothing = true;
    file.inMacro = true;
    file.opensMacro = true;
    file.macroDepth = 1;
    noteMacroNames(file, word1, word2, rest, afterWord1);
  }
  return true;
}

void endMasmLine(MasmFileState& file, int pass, std::string_view line) {
  // The names a macro binds are forgotten once the line that closes it is counted.
  if (file.macroDepth == 0) file.macroNames.clear();
  // A line that ends with '\' goes on on the next one, as the assembler joins them. So does
  // any other line that ends with ',' (a data definition, a PROC parameter list, an invoke),
  // but a LOCAL list of pass 3, which reads its own continuation lines. Most lines end
  // otherwise, and need no word split off.
  if (line.empty() || (line.back() != ',' && line.back() != '\\')) {
    file.continues = false;
    return;
  }
  std::string_view rest = line;
  file.continues = !(pass == 3 && equalsIgnoreCase(takeCleanWord(rest), "local"));
}

void watchFallThrough(AnalysisState& state, std::string_view word1, std::string_view word2) {
  MasmFileState& file = state.at.masmFile;
  if (file.inProcedure) {
    file.fallsThrough = false;
    return;
  }
  if (word1.find(':') != std::string_view::npos) {
    const std::string_view name = word1.substr(0, word1.find(':'));
    if (canNameSymbol(name)) file.fallsThrough = true;
    return;
  }
  if (!file.fallsThrough) return;
  // What ends the flow: a jump or return, the call that ends the process, the end of a
  // procedure or of the source, another section, data.
  static constexpr std::string_view kEnds[] = {"jmp",   "ret", "retn", "retf", "iret",
                                               "iretd", "end", "exit", "endp"};
  const bool ends =
      std::any_of(std::begin(kEnds), std::end(kEnds),
                  [&](std::string_view end) { return equalsIgnoreCase(word1, end); }) ||
      equalsIgnoreCase(word2, "endp") || (!word1.empty() && word1[0] == '.') ||
      ((equalsIgnoreCase(word1, "invoke") || equalsIgnoreCase(word1, "call")) &&
       word2.substr(0, word2.find(',')) == "ExitProcess") ||
      declaresMasmData(state.datatypes, word2, std::string_view());
  if (ends) file.fallsThrough = false;
}

void beginMasmModule(AnalysisState& state) {
  state.at.standing = Standing();
}

void endMasmModule(AnalysisState& state) {
  if (state.at.pass != 3) return;
  if (state.at.standing.insideProc) closeProcedure(state);
  settleProcedureLabels(state);
}

std::string_view masmCountedLine(MasmFileState& file, int pass, const DatatypeTable& datatypes,
                                 std::string_view line, DatatypeQuestions* questions) {
  bool blanked = false;
  if (file.inMacro) {
    for (const std::string& name : file.macroNames) {
      if (line.find(name) == std::string_view::npos) continue;
      if (!blanked) file.counted.assign(line);
      blanked = true;
      blankOut(file.counted, name);
    }
  }
  if (pass != 4) return blanked ? std::string_view(file.counted) : line;
  // The words are split once, for the line as read: blanking keeps every other character where
  // it was.
  const FirstWords words(line);
  noteOwnNames(file, line, words);
  // Word 1 is an instruction, a directive, a macro or a label, which no local may be named.
  if (!file.ownNames.empty()) {
    blanked = blankOwnNames(file, line, static_cast<size_t>(words.afterWord1.data() - line.data()),
                            blanked);
  }
  if (!file.declaresNothing) {
    blanked = blankDeclaration(file, datatypes, blanked ? file.counted : line, blanked, questions,
                               blanked ? FirstWords(file.counted) : words);
  }
  return blanked ? std::string_view(file.counted) : line;
}

void noteAnonymousLabel(AnalysisState& state) {
  state.found.anonymousLabels.push_back({state.at.currentEntry, state.at.lineNumber,
                                         state.found.procsAndLabels.size() - 1,
                                         &state.found.procsAndLabels.back()});
}

void countAnonymousLabelRefs(AnalysisState& state, std::string_view line) {
  MasmFileState& file = state.at.masmFile;
  std::vector<AnonymousLabel>& labels = state.found.anonymousLabels;
  size_t& next = state.at.nextAnonymousLabel;
  // Pass 4 meets the '@@:' lines in the order pass 3 recorded them.
  while (next < labels.size() && (labels[next].entry < state.at.currentEntry ||
                                  (labels[next].entry == state.at.currentEntry &&
                                   labels[next].line < state.at.lineNumber))) {
    ++next;
  }
  if (next < labels.size() && labels[next].entry == state.at.currentEntry &&
      labels[next].line == state.at.lineNumber) {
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
