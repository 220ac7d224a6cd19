/*
 * Tests one line against one symbol: an exact search, then a label-definition check, then
 * containsWord's word test.
 */
#include "analysis/is_reference.h"

namespace deadsym {

bool isReference(std::string_view text, std::string_view name, bool isLabel, WordRule rule) {
  const size_t at = text.find(name);
  if (at == std::string_view::npos) return false;
  const size_t after = at + name.size();
  // Only the first exact occurrence is checked, so 'again: jmp again' counts as a definition, not
  // a reference.
  if (isLabel && after < text.size() && text[after] == ':') return false;
  return containsWord(text, name, rule);
}

}  // namespace deadsym
