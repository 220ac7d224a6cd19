#include "text/clean.h"

#include <cstring>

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
  size_t first = 0;
  while (first < line.size() && isLeadingBlank(line[first]))
    ++first;
  size_t p = first;
  while (p < line.size() && !isWordSeparator(line[p]))
    ++p;
  const std::string_view word = line.substr(first, p - first);
  line.remove_prefix(p < line.size() ? p + 1 : p);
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
