// One record per declared procedure, label, global variable or local variable, and the
// lists that own them.
#ifndef DEADSYM_ANALYSIS_SYMBOL_H_
#define DEADSYM_ANALYSIS_SYMBOL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace deadsym {

struct Symbol {
  std::string name;      // as the declaring line writes it
  std::string procName;  // for a local variable: the procedure it was declared in
  int64_t refCount = 0;  // lines counted as references
  int64_t line = 0;      // number of the declaring line within its file
  bool isLabel = false;  // a label rather than a procedure
  std::string fileName;  // the source list entry the declaration was read from
};

// Records are made one at a time and never copied: a list owns its records, and a record
// moves from one list to another whole. Names need not be unique.
using SymbolList = std::vector<std::unique_ptr<Symbol>>;

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_SYMBOL_H_
