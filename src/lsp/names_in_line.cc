#include "lsp/names_in_line.h"

#include "analysis/masm_file.h"
#include "analysis/masm_reading.h"
#include "text/clean.h"
#include "text/datatypes.h"

namespace deadsym {
namespace {

// The part of a line before its comment, which is all the runs read of it.
std::string_view beforeComment(std::string_view line) {
  return line.substr(0, line.find(';'));
}

bool isWordCharacter(char c, WordRule rule) {
  if (rule == WordRule::kMasm) return isNameChar(c);
  return !isWordDelimiter(c) && c != ':';
}

}  // namespace

std::optional<ByteSpan> wordAt(std::string_view line, size_t offset, WordRule rule) {
  const std::string_view text = beforeComment(line);
  size_t at = 0;
  if (offset < text.size() && isWordCharacter(text[offset], rule)) {
    at = offset;
  } else if (offset > 0 && offset <= text.size() && isWordCharacter(text[offset - 1], rule)) {
    at = offset - 1;
  } else {
    return std::nullopt;
  }
  ByteSpan span{at, at + 1};
  while (span.begin > 0 && isWordCharacter(text[span.begin - 1], rule))
    --span.begin;
  while (span.end < text.size() && isWordCharacter(text[span.end], rule))
    ++span.end;
  return span;
}

std::optional<ByteSpan> findName(std::string_view line, std::string_view name, WordRule rule) {
  if (name.empty()) return std::nullopt;
  const std::string_view text = beforeComment(line);
  // The run takes a line for a reference when it holds the name as written and the name
  // stands whole in it in any case, so a place as written comes first, then one where no
  // character of a name stands before (the plain rule does not look there: 'xcount' holds
  // 'count' for it).
  std::optional<ByteSpan> found;
  int foundRank = 0;
  for (size_t at = 0; at + name.size() <= text.size(); ++at) {
    if (!equalsIgnoreCase(text.substr(at, name.size()), name) || !startsWord(text, at, rule))
      continue;
    const size_t after = at + name.size();
    if (after < text.size() && !endsWord(text[after], rule) && text[after] != ':') continue;
    const int rank = (text.substr(at, name.size()) == name ? 0 : 2) +
                     (at > 0 && isNameChar(text[at - 1]) ? 1 : 0);
    if (rank == 0) return ByteSpan{at, after};
    if (!found || rank < foundRank) {
      found = ByteSpan{at, after};
      foundRank = rank;
    }
  }
  return found;
}

std::vector<std::string> countedLines(std::span<const std::string_view> lines, bool masm,
                                      int pass) {
  std::vector<std::string> counted;
  counted.reserve(lines.size());
  if (!masm) {
    for (const std::string_view line : lines)
      counted.emplace_back(cleanView(line));
    return counted;
  }
  // Where the reading of the file stands, as a run keeps it. The run's own datatypes are not
  // at hand: the built-in ones tell the globals whose names pass 4 blanks out, and the callers
  // pass over the declaring lines themselves.
  MasmFileState file;
  const DatatypeTable datatypes;
  for (const std::string_view line : lines) {
    if (inCommentBlock(file, line)) {
      counted.emplace_back();
      continue;
    }
    const std::string_view clean = cleanView(line);
    if (clean.empty() || !beginMasmLine(file, clean, line)) {
      counted.emplace_back();
      continue;
    }
    counted.emplace_back(masmCountedLine(file, pass, datatypes, clean));
    endMasmLine(file, pass, clean);
  }
  return counted;
}

}  // namespace deadsym
