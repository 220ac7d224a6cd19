// What the --masm reading keeps of the file being read, and of the anonymous labels pass 3 met.
#ifndef DEADSYM_ANALYSIS_MASM_FILE_H_
#define DEADSYM_ANALYSIS_MASM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/symbol.h"

namespace deadsym {

// Where the reading of the current file stands; reset whenever a file is taken up.
struct MasmFileState {
  char commentEnd = 0;           // inside a COMMENT block: the character that ends it
  int macroDepth = 0;            // inside a macro body: how many MACRO and repeat blocks are open
  bool continues = false;        // the line before ended with ',' or '\': this one goes on
  bool declaresNothing = false;  // the line being dispatched is in a macro or goes on
  bool inMacro = false;          // the line being dispatched is a macro's own line or in its body
  // The names the open macros bind: their parameters, the variables of their repeat blocks
  // and their LOCAL names. In the body they stand for what the macro is given, not for
  // symbols of the same name.
  std::vector<std::string> macroNames;
  int64_t structDepth = 0;  // pass 4: structures open in this file, which pass 4 tracks alone
  std::string counted;      // the line as it is counted, when names had to be blanked out of it
  Symbol* lastAnonymous = nullptr;  // pass 4: the last '@@:' passed in this file
  bool forwardPending = false;      // pass 4: an '@F' since it, waiting for the next '@@:'
  // Pass 3: the macros this file defined so far, each with the lines of its body as counted
  // (its bound names blanked): a procedure that invokes one references what its body names.
  struct Macro {
    std::string name;
    std::vector<std::string> lines;
  };
  std::vector<Macro> macros;
  bool opensMacro = false;  // the line being dispatched opens a macro outside any other
  // Pass 4: the parameters and LOCAL names of the procedure being read. Inside it they stand
  // for its own variables, not for globals (or procedures) of the same name.
  std::vector<std::string> ownNames;
  bool ownNamesGoOn = false;  // the PROC or LOCAL line goes on on the next line
  bool ownNamesEnd = false;   // the line before ended the procedure
  // 'OPTION NOSCOPED' (or M510) makes the labels inside procedures global, as they were before
  // the assembler scoped them; 'OPTION SCOPED' scopes them again.
  bool labelsScoped = true;
  // Pass 3: a PROC of this file is open. Its own labels wait here until it ends, with the lines
  // that may reference them (a jump may come before its label): the procedure's lines as
  // counted, one after another, each line's end and number.
  bool inProcedure = false;
  // Pass 3: code outside procedures since a label runs on into the next PROC, which it enters
  // as a call would, unless a jump, a return, ExitProcess, ENDP or another section came first.
  bool fallsThrough = false;
  SymbolList procedureLabels;
  std::string procedureText;
  std::vector<std::pair<size_t, int64_t>> procedureLines;
};

// An anonymous label as pass 3 met it: the list entry and line of its '@@:', and its record,
// the one at `record` in the procedures and labels.
struct AnonymousLabel {
  size_t entry = 0;
  int64_t line = 0;
  size_t record = 0;
  Symbol* symbol = nullptr;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_MASM_FILE_H_
