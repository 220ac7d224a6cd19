#include "text/datatypes.h"

#include "text/match.h"

namespace deadsym {

void DatatypeTable::append(std::string_view name) {
  entries_.emplace_back(name);
  lookup_.emplace(name);
}

void DatatypeTable::clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  lookup_.clear();
}

bool DatatypeTable::contains(std::string_view name) const {
  return lookup_.find(name) != lookup_.end();
}

DatatypeTable& datatypeTable() {
  static DatatypeTable table;
  return table;
}

bool isDatatype(std::string_view word) {
  static constexpr std::string_view kBuiltin[] = {"db",   "dd",   "dw",    "dq",
                                                  "BYTE", "WORD", "QWORD", "DWORD"};
  for (std::string_view name : kBuiltin) {
    if (equalsIgnoreCase(word, name)) return true;
  }
  return datatypeTable().contains(word);
}

}  // namespace deadsym
