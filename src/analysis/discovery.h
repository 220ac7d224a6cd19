// What passes 1 and 2 learn before declarations are collected: the files that include lines
// add to the run, and the names of structures, unions and datatype aliases.
#ifndef DEADSYM_ANALYSIS_DISCOVERY_H_
#define DEADSYM_ANALYSIS_DISCOVERY_H_

#include <string>
#include <string_view>

#include "analysis/state.h"

namespace deadsym {

// Pass 1: an 'include NAME' line appends NAME, as written, to the source list, unless NAME
// is the file being read or one of the files that included it. True for an include line.
// In the state of a helper reading ahead, it only tells an include line.
bool followInclude(AnalysisState& state, std::string_view word1, std::string_view word2);

// Whether a word opens a structure: STRUCT, STRUC or UNION, as word 1 of an unnamed one or
// word 2 of a named one.
bool opensStructure(std::string_view word);

// Pass 1: the name of a structure or union becomes a datatype.
void addStructDatatype(AnalysisState& state, std::string_view word1);

// Whether a line with this word 2 may make an alias: 'EQU', '=...', and under --masm 'TYPEDEF'
// and 'TEXTEQU'. learnEquAlias() passes over every other line.
bool mayLearnAlias(const AnalysisState& state, std::string_view word2);

// Pass 2: 'NAME EQU <TYPE>' and 'NAME = TYPE' make NAME a datatype when TYPE already is one.
void learnEquAlias(AnalysisState& state, std::string_view word1, std::string_view word2,
                   std::string_view word3);

// Removes angle brackets from an EQU operand the way the alias rule does: each bracket at
// index i takes i + 1 characters with it ('<DWORD>' -> 'DWORD', 'AB<CD>EF' -> 'AB').
void removeAngleBrackets(std::string& word);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_DISCOVERY_H_
