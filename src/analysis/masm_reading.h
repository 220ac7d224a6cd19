// Reading sources as the assembler does (--masm): which lines declare nothing, which are no
// source at all, and the anonymous labels '@@:' that '@F' and '@B' reach.
#ifndef DEADSYM_ANALYSIS_MASM_READING_H_
#define DEADSYM_ANALYSIS_MASM_READING_H_

#include <string>
#include <string_view>

#include "analysis/masm_file.h"
#include "analysis/symbol.h"
#include "text/datatypes.h"

namespace deadsym {

struct AnalysisState;

// Called for every line of the file, as read (`text`, its comment and blanks still in it),
// before anything else: true for a line of a COMMENT block, which is skipped whole. The block
// ends on the line that holds its closing character anywhere, in a comment too ('; --- *').
bool inCommentBlock(MasmFileState& file, std::string_view text);

// Called for every non-empty line of the file `file` reads before it is dispatched, `line`
// cleaned from `text`. False for the line that opens a COMMENT block, which is skipped whole.
// Sets file.declaresNothing for a line of a macro body or a line that goes on from the one
// before.
bool beginMasmLine(MasmFileState& file, std::string_view line, std::string_view text);

// Called after a line of pass `pass` was dispatched: notes whether the next line goes on
// from it.
void endMasmLine(MasmFileState& file, int pass, std::string_view line);

// Word 2 of a line as the assembler reads it: 'PROC,' is PROC (a procedure whose first
// parameter follows a comma: 'Draw PROC, hdc:HDC'); any other word as it is.
std::string_view masmWord2(std::string_view word2);

// Whether `name` (a label's without its colon) can name a symbol: it is not empty, holds no
// quote and no colon, and is no word the assembler keeps for itself.
bool canNameSymbol(std::string_view name);

// Whether `keyword` stands in `line` as a word of its own, ignoring case: neither preceded nor
// followed by a character that can be part of a name ('AppendStr ENDP', not 'JMP NoEndP'),
// and not inside quotes ("cmp eax, 'endp'").
bool standsAsWord(std::string_view line, std::string_view keyword);

// A file of the list begins outside any procedure and structure, whatever the file before it
// left open: each module is assembled on its own.
void beginMasmModule(AnalysisState& state);

// Pass 3: the end of a file closes the procedure it left open, judging its locals there.
void endMasmModule(AnalysisState& state);

// Whether a line whose words 2 and 3 are these declares data named by its first word: word 2
// is a datatype, an initializer written against it left aside ('lf LOGFONT<>', 'rc RECT{}'),
// and word 3 is not PTR; or word 2 is LABEL and word 3 a type of data ('hdr LABEL BYTE').
bool declaresMasmData(const DatatypeTable& datatypes, std::string_view word2,
                      std::string_view word3, DatatypeQuestions* questions = nullptr);

// Whether 'name LABEL type' declares a label of code: the type is NEAR, FAR or PROC.
bool declaresMasmCodeLabel(std::string_view word2, std::string_view word3);

// Pass 3, after a line declared what it does: notes whether the code outside procedures runs
// on into the next PROC ('start:' and its code, then 'main proc' with no call).
void watchFallThrough(AnalysisState& state, std::string_view word1, std::string_view word2);

// Passes 3 and 4: the line as references are counted in it. Names a macro binds are blanked out
// of the lines of its body; in pass 4 so is the name a line declares (a global, a procedure, a
// LOCAL item, a field of a structure), since a declaration is no use, and inside a procedure its
// parameters and LOCAL names, which hide the globals of their names there. Most lines come back
// as they are. What the line asks `datatypes` goes into `questions` when it is not null.
std::string_view masmCountedLine(MasmFileState& file, int pass, const DatatypeTable& datatypes,
                                 std::string_view line, DatatypeQuestions* questions = nullptr);

// Pass 3: a label called '@@' was recorded, the last record of state.procsAndLabels.
void noteAnonymousLabel(AnalysisState& state);

// Pass 4: an '@@:' is referenced when an '@F' stands between the previous '@@:' of the file
// and it, or an '@B' between it and the next '@@:'.
void countAnonymousLabelRefs(AnalysisState& state, std::string_view line);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_MASM_READING_H_
