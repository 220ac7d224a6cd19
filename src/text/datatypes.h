// The datatype names a run knows: eight built-in ones and the table that datatype files,
// structure definitions and EQU aliases fill.
#ifndef DEADSYM_TEXT_DATATYPES_H_
#define DEADSYM_TEXT_DATATYPES_H_

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace deadsym {

// The names a run has learnt as datatypes, compared with case counting. Names are only ever
// added (duplicates and the empty name included), and the only question ever asked is whether
// a word is one of them, so a hash set is all it takes: include files commonly define
// thousands of structures and aliases. One table per run, owned by its analysis state.
class DatatypeTable {
 public:
  void append(std::string_view name);
  bool contains(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> names_;
};

// True if `word` is "db", "dd", "dw", "dq", "BYTE", "WORD", "QWORD" or "DWORD" in any case,
// or a name of `table` in exactly its case.
bool isDatatype(const DatatypeTable& table, std::string_view word);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_DATATYPES_H_
