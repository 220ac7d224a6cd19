#include "text/datatypes.h"

#include "text/match.h"

namespace deadsym {

void DatatypeTable::append(std::string_view name) {
  names_.emplace(name);
}

bool DatatypeTable::contains(std::string_view name) const {
  return names_.find(name) != names_.end();
}

bool isDatatype(const DatatypeTable& table, std::string_view word) {
  static constexpr std::string_view kBuiltin[] = {"db",   "dd",   "dw",    "dq",
                                                  "BYTE", "WORD", "QWORD", "DWORD"};
  for (std::string_view name : kBuiltin) {
    if (equalsIgnoreCase(word, name)) return true;
  }
  return table.contains(word);
}

}  // namespace deadsym
