// The words MASM keeps for itself: instruction mnemonics, registers, directives, operators and
// type keywords. None of them can name a symbol, so a line that begins with one declares
// nothing ('test dword ptr[cbBuffer], 1').
#ifndef DEADSYM_ANALYSIS_RESERVED_WORDS_H_
#define DEADSYM_ANALYSIS_RESERVED_WORDS_H_

#include <string_view>

namespace deadsym {

// Ignoring case, as the assembler does.
bool isReservedWord(std::string_view word);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_RESERVED_WORDS_H_
