#include "analysis/dispatch.h"

#include <algorithm>

#include "analysis/declarations.h"
#include "analysis/discovery.h"
#include "analysis/masm_reading.h"
#include "analysis/reach_recorder.h"
#include "analysis/references.h"
#include "text/clean.h"
#include "text/datatypes.h"
#include "text/match.h"

namespace deadsym {
namespace {

// Pass 1 notes every structure opening and end for pass 2, which reads no file, and for later
// readings of the same file.
void openStructure(AnalysisState& state) {
  ++state.at.standing.structDepth;
  if (state.at.pass == 1) state.hooks.readingNotes.openStructure();
}

void closeStructure(AnalysisState& state) {
  if (state.at.standing.structDepth > 0) --state.at.standing.structDepth;
  if (state.at.pass == 1) state.hooks.readingNotes.closeStructure();
}

// Structure ends and procedure ends. Any line holding ENDS, also inside a longer word, is
// never a procedure end: 'SendString endp' does not close its procedure. At depth 0 an end
// changes nothing, but pass 1 still notes it: pass 2 starts at another depth.
void watchEnds(AnalysisState& state, std::string_view line) {
  const EndWords end = findEndWords(line);
  if (state.settings.masm.names) {
    // As the assembler reads them: only ENDS or ENDP standing as a word of its own ends
    // anything ('JMP NoEndP' does not; 'SendString endp' does).
    if (!end.ends && !end.endp) return;
    if (standsAsWord(line, "ENDS")) {
      if (state.at.standing.structDepth > 0 || state.at.pass == 1) closeStructure(state);
    } else if (state.at.pass == 3 && state.at.standing.insideProc && standsAsWord(line, "ENDP")) {
      closeProcedure(state);
    }
    return;
  }
  if (end.ends) {
    if ((state.at.standing.structDepth > 0 || state.at.pass == 1) && containsWord(line, "ENDS")) {
      closeStructure(state);
    }
  } else if (state.at.pass == 3 && state.at.standing.insideProc && end.endp &&
             containsWord(line, "ENDP")) {
    closeProcedure(state);
  }
}

// Under --masm, the first word of a line names a symbol only if it can be a name.
bool mayDeclare(const AnalysisState& state, std::string_view word1) {
  return !state.settings.masm.names || canNameSymbol(word1);
}

// PROC, and under --masm FRAME: 'WndProc FRAME hwnd, uMsg', a procedure of the other
// assemblers' syntax that some sources mix in, which ENDF ends.
bool opensProcedure(const AnalysisState& state, std::string_view word2) {
  return equalsIgnoreCase(word2, "proc") ||
         (state.settings.masm.names && equalsIgnoreCase(word2, "frame"));
}

// Whether the line declares a global named by its first word: word 2 is a datatype (under
// --masm also LABEL, and a datatype with its initializer written against it).
bool declaresGlobal(const AnalysisState& state, std::string_view word2, std::string_view word3) {
  if (state.settings.masm.names) {
    return declaresMasmData(state.datatypes, word2, word3, state.hooks.datatypeQuestions) ||
           declaresMasmCodeLabel(word2, word3);
  }
  return !equalsIgnoreCase(word3, "ptr") &&
         isDatatype(state.datatypes, word2, state.hooks.datatypeQuestions);
}

// Structure openings and declarations: the first row whose condition holds is carried out.
void structuresAndDeclarations(AnalysisState& state, bool declares, std::string_view wholeLine,
                               std::string_view word1, std::string_view word2,
                               std::string_view word3, LineReader& reader) {
  if (opensStructure(word1)) {
    openStructure(state);
  } else if (word2.empty()) {
    // nothing to declare
  } else if (declares && state.at.standing.structDepth == 0 &&
             declaresGlobal(state, word2, word3) && mayDeclare(state, word1)) {
    // The global and LOCAL rows come before the structure row below: a line taken as a
    // global variable or a LOCAL list never raises the depth, whatever its word 2
    // ('x STRUCT' after 'STRUCT EQU <DWORD>' is a global, and the depth stays as it was).
    if (state.settings.masm.names && declaresMasmCodeLabel(word2, word3)) {
      recordLabel(state, word1);
    } else {
      recordGlobalVar(state, word1);
    }
  } else if (declares && state.at.standing.insideProc && equalsIgnoreCase(word1, "local") &&
             (!state.settings.masm.names || state.at.masmFile.inProcedure)) {
    // Under --masm only a procedure has locals: a LOCAL line after a label, outside any
    // procedure, would give them none.
    readLocalList(state, wholeLine, reader);
  } else if (opensStructure(word2)) {
    if (state.at.pass == 1) {
      addStructDatatype(state, word1);
      state.hooks.readingNotes.addStructure(state.at.lineNumber, word1);
    }
    openStructure(state);
  } else if (declares && opensProcedure(state, word2) && mayDeclare(state, word1)) {
    // Words are views into the line: what follows PROC is the rest of it.
    const size_t afterProc = static_cast<size_t>(word2.data() - wholeLine.data()) + word2.size();
    recordProcedure(state, word1, wholeLine.substr(std::min(afterProc, wholeLine.size())));
  }
}

}  // namespace

std::string_view dispatchLine(AnalysisState& state, std::string_view line, LineReader& reader) {
  // Words are views into the line, which stays unchanged until the next line. Only a LOCAL
  // line of pass 3 reads on, and so moves the reader's buffer: copying just those lines spares
  // every other line of every pass a copy.
  std::string_view rest = line;
  std::string_view word1 = takeCleanWord(rest);
  if (state.at.pass == 3 && equalsIgnoreCase(word1, "local")) {
    state.at.lineCopy.assign(line);
    line = state.at.lineCopy;
    rest = line;
    word1 = takeCleanWord(rest);
  }
  const std::string_view word2 =
      state.settings.masm.names ? masmWord2(takeCleanWord(rest)) : takeCleanWord(rest);
  // The third word matters to EQU aliases (pass 2) and declarations (pass 3) alone.
  const std::string_view word3 =
      state.at.pass == 2 || state.at.pass == 3 ? takeCleanWord(rest) : std::string_view();

  // Under --masm, a line of a macro body or one that goes on from the line before declares
  // nothing: no symbol, datatype, structure or include.
  const bool masm = state.settings.masm.names;
  const bool silent = masm && state.at.masmFile.declaresNothing;
  // References are counted in the line with what it declares, and the names its macro binds,
  // blanked out (--masm).
  // Pass 3 keeps the lines of a macro's body too, for the procedures that invoke it.
  const bool inMacro = masm && state.at.masmFile.inMacro;
  const bool counts =
      state.at.pass == 4 || (state.at.pass == 3 && (state.at.standing.insideProc || inMacro));
  const std::string_view counted =
      masm && counts ? masmCountedLine(state.at.masmFile, state.at.pass, state.datatypes, line)
                     : line;
  if (state.at.pass == 4) {
    if (state.reachRecorder != nullptr) {
      state.reachRecorder->line(state.at.lineNumber, state.at.masmFile, line, counted, word1, word2,
                                state.datatypes, state.references, true);
    } else {
      countGlobalRefs(state, counted);
    }
  }
  // Locals are counted before the end-of-procedure test: the line that closes a procedure
  // ('P endp x') still references its locals, and only then are they judged.
  if (state.at.pass == 3 && state.at.standing.insideProc) {
    countLocalRefs(state, counted);
    // A PROC's own labels are counted on its own lines when it ends.
    if (masm) noteProcedureLine(state, counted, word2);
    // A macro it invokes names its locals in its body.
    if (masm && !inMacro) countMacroRefs(state, word1, word2);
  }
  if (state.at.pass == 3 && inMacro) noteMacroLine(state, counted, word1);
  // Pass 4 declares nothing, and nothing after it reads the structure depth: its lines skip
  // the structure and procedure-end tests, which every other pass needs.
  const bool tracksStructures = state.at.pass != 4 && !silent;
  if (tracksStructures) watchEnds(state, line);
  // ENDF ends a FRAME procedure: the word alone on its line.
  if (masm && tracksStructures && state.at.pass == 3 && state.at.standing.insideProc &&
      equalsIgnoreCase(word1, "endf")) {
    closeProcedure(state);
  }

  switch (state.at.pass) {
    case 1:
      if (silent) break;
      if (followInclude(state, word1, word2)) {
        state.hooks.readingNotes.addInclude(state.at.lineNumber, word2);
      }
      if (mayLearnAlias(state, word2)) {
        state.hooks.readingNotes.addAlias(state.at.lineNumber, word1, word2, takeCleanWord(rest));
      }
      break;
    case 2:
      if (!silent) learnEquAlias(state, word1, word2, word3);
      break;
    case 4:
      // The recorder counted the procedures and labels with the globals.
      if (state.reachRecorder == nullptr)
        countProcLabelRefs(state, counted, word2, state.at.lineNumber);
      if (masm) countAnonymousLabelRefs(state, line);
      break;
    default:
      break;
  }
  const bool declares = state.at.pass == 3 && !silent;
  if (tracksStructures) {
    structuresAndDeclarations(state, declares, line, word1, word2, word3, reader);
  }
  if (declares) checkLabel(state, word1);
  if (declares && masm) watchFallThrough(state, word1, word2);
  return line;
}

}  // namespace deadsym
