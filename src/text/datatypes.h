// The datatype names a run knows: eight built-in ones and the table that datatype files,
// structure definitions and EQU aliases fill.
#ifndef DEADSYM_TEXT_DATATYPES_H_
#define DEADSYM_TEXT_DATATYPES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace deadsym {

// The names a run has learnt as datatypes, compared with case counting. Names are only ever
// added (duplicates and the empty name included), and the only question ever asked is whether
// a word is one of them, so a hash set is all it takes: include files commonly define
// thousands of structures and aliases. One table per run, owned by its analysis state.
//
// The set is open addressing over a flat array with a short hash, not a node-based set: pass 3
// asks it about the second word of nearly every line, and most answers are no.
class DatatypeTable {
 public:
  void append(std::string_view name);
  bool contains(std::string_view name) const;
  // How many distinct names it holds: it grows only when a name is learnt.
  size_t size() const { return names_.size(); }
  // Its names, each once, in the order they were first added.
  const std::vector<std::string>& names() const { return names_; }

 private:
  void place(uint32_t name);

  std::vector<std::string> names_;  // each once
  std::vector<uint32_t> slots_;     // 1 + an index into names_, or 0; at most half full
  uint64_t lengths_ = 0;            // bit k (k < 63): some name is k bytes long; bit 63: longer
};

// The words one reading of a file asked a table about, each with the answer it got first. A
// later reading of the same file against another table goes alike, line for line, when that
// table answers every noted word the same: the table is the one thing the reading asked
// about that is not the file's own. The built-in names answer alike in every table and are
// not noted; nor is a name the reading learnt itself before asking about it, which the
// reading answers alike wherever it goes alike.
struct DatatypeQuestions {
  enum class Answer { kNo, kYes, kLearnt };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  // The first answer to a word stands: what follows in the reading went by it.
  void note(std::string_view word, bool answer);
  // The reading added `name` to the table: kept in `learntNames`, in order.
  void learnt(std::string_view name);
  // Whether `table` gives every noted word the answer the reading got.
  bool answeredAlikeBy(const DatatypeTable& table) const;

  std::unordered_map<std::string, Answer, NameHash, std::equal_to<>> answers;
  std::vector<std::string> datatypes;  // the words answered yes
  // What a reading that goes alike adds to the table.
  std::vector<std::string> learntNames;
};

// True if `word` is "db", "dd", "dw", "dq", "BYTE", "WORD", "QWORD" or "DWORD" in any case,
// or a name of `table` in exactly its case. A question about a name of the table goes into
// `questions` when it is not null.
bool isDatatype(const DatatypeTable& table, std::string_view word,
                DatatypeQuestions* questions = nullptr);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_DATATYPES_H_
