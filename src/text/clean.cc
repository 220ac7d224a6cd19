#include "text/clean.h"

#include <cstring>

#include "text/swar.h"

namespace deadsym {
namespace {

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}
bool isTrailingBlank(char c) {
  return c == ' ' || c == '\n' || c == ';' || c == '\t';
}
bool isWordSeparator(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool isListLineBlank(char c) {
  return c == ' ' || c == '\n';
}

}  // namespace

std::string_view cleanView(std::string_view line) {
  line = line.substr(0, line.find(';'));
  size_t first = 0;
  while (first < line.size() && isLeadingBlank(line[first]))
    ++first;
  size_t last = line.size();
  while (last > first && isTrailingBlank(line[last - 1]))
    --last;
  return line.substr(first, last - first);
}

std::string& cleanLine(std::string& line) {
  const std::string_view clean = cleanView(line);
  const size_t first = clean.data() - line.data();
  line.erase(first + clean.size());
  line.erase(0, first);
  return line;
}

std::string_view takeWord(std::string_view& line) {
  line = cleanView(line);
  size_t p = 0;
  while (p < line.size() && !isWordSeparator(line[p]))
    ++p;
  const std::string_view word = line.substr(0, p);
  line.remove_prefix(p < line.size() ? p + 1 : p);
  return word;
}

std::string_view takeCleanWord(std::string_view& line) {
  const char* text = line.data();
  const size_t size = line.size();
  // Lines laid out in columns pad their words with runs of blanks: eight go at a time.
  size_t first = 0;
  while (first + 8 <= size && swar::load(text + first) == swar::repeat(' '))
    first += 8;
  while (first < size && isLeadingBlank(text[first]))
    ++first;
  // Every separator is a byte below '!': eight bytes at a time up to the first such byte,
  // which the byte loop then decides (a control character other than a separator goes on).
  size_t end = first;
  for (; end + 8 <= size; end += 8) {
    const uint64_t low = swar::bytesBelow(swar::load(text + end), '!');
    if (low != 0) {
      end += swar::firstFlagged(low);
      break;
    }
  }
  while (end < size && !isWordSeparator(text[end]))
    ++end;
  const std::string_view word = line.substr(first, end - first);
  line.remove_prefix(end < size ? end + 1 : end);
  return word;
}

char* trimListLine(char* buffer) {
  const size_t length = std::strlen(buffer);
  size_t first = 0;
  while (first < length && isListLineBlank(buffer[first]))
    ++first;
  size_t last = length;
  while (last > first && isListLineBlank(buffer[last - 1]))
    --last;
  std::memmove(buffer, buffer + first, last - first);
  buffer[last - first] = '\0';
  return buffer;
}

}  // namespace deadsym
