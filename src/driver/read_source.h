// One reading of one source file, line by line, as every pass that reads files does it.
#ifndef DEADSYM_DRIVER_READ_SOURCE_H_
#define DEADSYM_DRIVER_READ_SOURCE_H_

#include <cstdint>
#include <string_view>

#include "analysis/masm_file.h"
#include "analysis/masm_reading.h"
#include "analysis/state.h"
#include "text/clean.h"
#include "text/datatypes.h"
#include "text/line_reader.h"

namespace deadsym {

// Reads the open file of `reader` to its end: numbers, cleans and dispatches every line.
void readSourceFile(AnalysisState& state, LineReader& reader);

// Reads the open file of `reader` as pass 4 does, but for the counting, which is
// `count(line, counted, word2)`'s: each line pass 4 would dispatch, the line as references are
// counted in it, and its word 2, which tells whether procedures and labels are counted in it.
// `count` returns whether to read on. Lines are numbered in `lineNumber`. Under --masm `masm` is
// where the file's reading stands (null otherwise), and what the lines ask `datatypes` goes into
// `questions` unless null.
template <typename Count>
void readPassFourLines(LineReader& reader, MasmFileState* masm, const DatatypeTable& datatypes,
                       DatatypeQuestions* questions, int64_t& lineNumber, Count&& count) {
  std::string_view text;
  while (reader.read(kSourceReadLimit, &text)) {
    ++lineNumber;
    if (masm != nullptr && inCommentBlock(*masm, text)) continue;
    const std::string_view line = cleanView(text);
    if (line.empty()) continue;
    if (masm != nullptr && !beginMasmLine(*masm, line, text)) continue;
    std::string_view rest = line;
    takeCleanWord(rest);
    const std::string_view word2 =
        masm != nullptr ? masmWord2(takeCleanWord(rest)) : takeCleanWord(rest);
    const std::string_view counted =
        masm != nullptr ? masmCountedLine(*masm, 4, datatypes, line, questions) : line;
    if (!count(line, counted, word2)) return;
    if (masm != nullptr) endMasmLine(*masm, 4, line);
  }
}

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_READ_SOURCE_H_
