#include "lsp/positions.h"

namespace deadsym {

namespace {

// The length of the UTF-8 sequence that starts at `at`, and its UTF-16 units; a byte that
// starts no valid sequence is one unit of its own.
struct Character {
  size_t bytes = 1;
  int units = 1;
};

Character characterAt(std::string_view line, size_t at) {
  const auto lead = static_cast<unsigned char>(line[at]);
  size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return {};
  }
  if (at + length > line.size()) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(line[at + i]) & 0xC0) != 0x80) return {};
  }
  const auto second = static_cast<unsigned char>(line[at + 1]);
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return {};
  return {length, length == 4 ? 2 : 1};
}

}  // namespace

int64_t utf16Column(std::string_view line, size_t offset) {
  int64_t column = 0;
  size_t at = 0;
  while (at < line.size() && at < offset) {
    const Character c = characterAt(line, at);
    at += c.bytes;
    column += c.units;
  }
  return column;
}

size_t byteOffset(std::string_view line, int64_t column) {
  size_t at = 0;
  int64_t units = 0;
  while (at < line.size()) {
    const Character c = characterAt(line, at);
    if (units + c.units > column) break;
    units += c.units;
    at += c.bytes;
  }
  return at;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace deadsym
