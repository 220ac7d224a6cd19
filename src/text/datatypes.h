// The datatype names a run knows: eight built-in ones and the process-wide table that
// datatype files, structure definitions and EQU aliases fill.
#ifndef DEADSYM_TEXT_DATATYPES_H_
#define DEADSYM_TEXT_DATATYPES_H_

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace deadsym {

// An ordered list of names, only ever appended to; duplicates and empty names stay. Names
// are compared with case counting. A hash set beside the list answers lookups, since
// include files commonly define thousands of structures and aliases.
class DatatypeTable {
 public:
  void append(std::string_view name);
  void clear();
  bool contains(std::string_view name) const;
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<std::string> entries_;
  std::unordered_set<std::string, Hash, std::equal_to<>> lookup_;
};

// The table of the process: one per process, empty when the program starts, emptied by the
// driver at the end of a run.
DatatypeTable& datatypeTable();

// True if `word` is "db", "dd", "dw", "dq", "BYTE", "WORD", "QWORD" or "DWORD" in any case,
// or an entry of the table in exactly its case.
bool isDatatype(std::string_view word);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_DATATYPES_H_
