// Names in the text of one source line, as the runs read them: the word under the editor's
// cursor, where a name stands in a line, and the lines as the last pass counts references in
// them.
#ifndef DEADSYM_LSP_NAMES_IN_LINE_H_
#define DEADSYM_LSP_NAMES_IN_LINE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/match.h"

namespace deadsym {

// Bytes [begin, end) of a line.
struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;

  bool operator==(const ByteSpan&) const = default;
};

// The word the byte `offset` of `line` stands in or right after (an editor's cursor often sits
// just past a name): under WordRule::kMasm a run of characters that can be part of a name
// ('[hMem]' holds 'hMem'); otherwise a run of characters that are no word delimiters, as the
// plain reading ends names ('[hMem]' holds 'hMem]'). A ':' ends a word under both, so that a
// label's declaration 'Next:' gives 'Next'. Nothing inside a ';' comment or between words.
std::optional<ByteSpan> wordAt(std::string_view line, size_t offset, WordRule rule);

// Where `name` stands in `line` before its comment: the first place that the rule takes for a
// whole word, followed by a ':' too (as labels and LOCAL items are declared), in any case of
// the letters A to Z, since the run's whole-word test ignores case. A place as written comes
// before one in another case, and one not preceded by a character of a name before one that
// is. Nothing if there is none. Declaring lines and the lines of references both use it.
std::optional<ByteSpan> findName(std::string_view line, std::string_view name, WordRule rule);

// The lines of a file as references are counted in them: cleaned of comments and blanks, and
// under --masm as that reading counts them in `pass` (3 for locals, 4 for the rest): the lines
// of a COMMENT block and ECHO lines empty, the names a macro binds blanked out of its body, and
// in pass 4 the name a line declares blanked out too.
std::vector<std::string> countedLines(std::span<const std::string_view> lines, bool masm, int pass);

}  // namespace deadsym

#endif  // DEADSYM_LSP_NAMES_IN_LINE_H_
