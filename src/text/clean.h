// Line cleaning and word splitting. The only assembly syntax known here is the ';' comment:
// quotes are not recognised, and a comma is an ordinary character.
#ifndef DEADSYM_TEXT_CLEAN_H_
#define DEADSYM_TEXT_CLEAN_H_

#include <string>
#include <string_view>

namespace deadsym {

// The cleaned part of `line`: everything from the first ';' is dropped, then blanks, line
// feeds and tabs at the start and at the end. A carriage return stays where it stands.
std::string_view cleanView(std::string_view line);

// Cleans `line` in place and returns it.
std::string& cleanLine(std::string& line);

// Cleans `line`, hands back its first word and leaves in `line` what follows the one
// separator (blank, line feed, carriage return or tab) after the word. The word is a view
// into the text that `line` viewed before the call.
std::string_view takeWord(std::string_view& line);

// takeWord for a line that is clean already (cleanView would only remove blanks at its start),
// as every line the dispatch splits is, and as the rest that either leaves stays: the same
// result without searching the rest of the line for ';' and trailing blanks on every call.
// Splitting off three words is a good part of the work on every line of every pass.
std::string_view takeCleanWord(std::string_view& line);

// Removes blanks and line feeds from both ends of the NUL-terminated text in `buffer`, in
// place (tabs and carriage returns stay). Returns `buffer`.
char* trimListLine(char* buffer);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_CLEAN_H_
