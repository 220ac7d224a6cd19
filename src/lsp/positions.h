// Positions as the protocol counts them: lines from 0, columns in UTF-16 code units of the
// line's text. Bytes that are not valid UTF-8 count one unit each, as the replacement
// character an editor shows for them.
#ifndef DEADSYM_LSP_POSITIONS_H_
#define DEADSYM_LSP_POSITIONS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace deadsym {

// The UTF-16 units of `line` before the byte `offset` (clipped to the line).
int64_t utf16Column(std::string_view line, size_t offset);

// The byte offset at UTF-16 column `column` of `line`: the line's length past its end, the
// start of a character whose units the column falls inside.
size_t byteOffset(std::string_view line, int64_t column);

// The lines of `text` without their ends ("\n", "\r\n" or a lone "\r", as the protocol reads
// them); a text ending with a line end has an empty last line.
std::vector<std::string_view> splitLines(std::string_view text);

}  // namespace deadsym

#endif  // DEADSYM_LSP_POSITIONS_H_
