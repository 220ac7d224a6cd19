// Telling UTF-8 from other bytes. Names and lines are bytes to the analysis; where a name must
// be read as characters (a JSON string, a file name handed to Windows), valid UTF-8 is taken
// as UTF-8.
#ifndef DEADSYM_TEXT_UTF8_H_
#define DEADSYM_TEXT_UTF8_H_

#include <cstddef>
#include <string_view>

namespace deadsym {

// The length of the valid UTF-8 sequence of two to four bytes that starts `text`, or 0 (for
// ASCII too): no overlong forms, no surrogates, nothing past U+10FFFF.
size_t utf8Length(std::string_view text);

// Whether all of `text` is valid UTF-8 (ASCII is).
bool isUtf8(std::string_view text);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_UTF8_H_
