// The locals of the open procedure, with a version that tells whether they are still the same.
#ifndef DEADSYM_ANALYSIS_OPEN_LOCALS_H_
#define DEADSYM_ANALYSIS_OPEN_LOCALS_H_

#include <cstdint>

#include "analysis/reference_counter.h"
#include "analysis/symbol.h"

namespace deadsym {

// The locals declared since the last procedure end. A reading of a file that starts with locals
// open can stand for a later reading only if those are the same locals then: the version
// changes whenever a record is added or the list is emptied, and never goes back, so two
// equal versions mean the same records.
class OpenLocals {
 public:
  const SymbolList& records() const { return records_; }
  bool empty() const { return records_.empty(); }
  uint64_t version() const { return version_; }

  void add(const Symbol& symbol) {
    records_.push_back(symbol);
    ++version_;
  }

  // The end of a procedure: the locals that no line referenced move to `unreferenced`, the
  // others to `referenced` if given (else they are released), and the list and its index in
  // `counter` are emptied together.
  void close(ReferenceCounter& counter, SymbolList& unreferenced,
             SymbolList* referenced = nullptr) {
    counter.closeLocals(records_, unreferenced, referenced);
    ++version_;
  }

 private:
  SymbolList records_;
  uint64_t version_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_OPEN_LOCALS_H_
