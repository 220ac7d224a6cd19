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
  std::optional<ByteSpan> loose;
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const size_t after = at + name.size();
    if (after < text.size() && !endsWord(text[after], rule) && text[after] != ':') continue;
    if (at == 0 || !isNameChar(text[at - 1])) return ByteSpan{at, after};
    // The plain rule does not look before a name: 'xcount' holds 'count' for it.
    if (!loose && startsWord(text, at, rule)) loose = ByteSpan{at, after};
  }
  return loose;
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
    const std::string_view clean = cleanView(line);
    if (clean.empty() || !beginMasmLine(file, clean)) {
      counted.emplace_back();
      continue;
    }
    counted.emplace_back(masmCountedLine(file, pass, datatypes, clean));
    endMasmLine(file, pass, clean);
  }
  return counted;
}

}  // namespace deadsym
