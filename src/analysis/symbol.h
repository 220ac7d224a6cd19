// One record per declared procedure, label, global variable or local variable, and the
// lists that own them.
#ifndef DEADSYM_ANALYSIS_SYMBOL_H_
#define DEADSYM_ANALYSIS_SYMBOL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace deadsym {

struct Symbol {
  std::string name;           // as the declaring line writes it
  std::string_view procName;  // for a local variable: the procedure it was declared in
  std::string_view fileName;  // the source list entry the declaration was read from
  int64_t refCount = 0;       // lines counted as references
  int64_t line = 0;           // number of the declaring line within its file
  bool isLabel = false;       // a label rather than a procedure
  bool kept = false;          // its declaring line asked to keep it out of the report
  bool exported = false;      // under --masm, a PROC with the EXPORT attribute
};

// procName and fileName view texts that many records share, kept once by the run (its
// NamePool), which outlives every record.

// A list owns its records, and a record moves from one list to another whole. Records are
// made one at a time, or copied from those of an earlier reading of the same file, which pass
// 3 repeats. Names need not be unique.
using SymbolList = std::vector<std::unique_ptr<Symbol>>;

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_SYMBOL_H_
