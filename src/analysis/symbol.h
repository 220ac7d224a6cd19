// One record per declared procedure, label, global variable or local variable, and the
// lists that own them.
#ifndef DEADSYM_ANALYSIS_SYMBOL_H_
#define DEADSYM_ANALYSIS_SYMBOL_H_

#include <cstdint>
#include <deque>
#include <string_view>

namespace deadsym {

// The texts of a record are views: its name, its procedure's name and its file's name are kept
// by the run (its NamePool), which outlives every record. A project of ten million labels keeps
// ten million records, so a record is kept to 64 bytes besides its name.
struct Symbol {
  std::string_view name;      // as the declaring line writes it
  std::string_view procName;  // for a local variable: the procedure it was declared in
  std::string_view fileName;  // the source list entry the declaration was read from
  // Lines counted as references. Counting walks a list without changing it, but raises the
  // counts of its records.
  mutable int64_t refCount = 0;
  // The number of the declaring line within its file. A line takes at least one byte, so no
  // file holds 2^59 lines: 60 bits hold any line number, and the flags take the other four.
  // (The flags are of the line's size: MinGW lays bit-fields out as Windows compilers do, and
  // they share a word only with fields of a type of the same size.)
  int64_t line : 60 = 0;
  uint64_t isLabel : 1 = false;   // a label rather than a procedure
  uint64_t kept : 1 = false;      // its declaring line asked to keep it out of the report
  uint64_t exported : 1 = false;  // under --masm, a PROC with the EXPORT attribute
  // Under --masm, a label of its procedure's own ('name:' inside a PROC): only the lines of that
  // procedure can reference it, and they are counted when it ends (pass 3). Pass 4 leaves its
  // count alone.
  uint64_t scoped : 1 = false;
};
static_assert(sizeof(Symbol) <= 64, "a record is at most 64 bytes besides its name");

// A list owns its records, and a record moves from one list to another whole (a copy of it).
// Records are made one at a time, or copied from those of an earlier reading of the same file,
// which pass 3 repeats. Names need not be unique. Records are held by value, in blocks: a list
// that grows never moves the records it holds (the anonymous labels of --masm point at theirs),
// and never needs twice its size while it grows.
using SymbolList = std::deque<Symbol>;

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_SYMBOL_H_
