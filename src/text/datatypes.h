// The datatype names a run knows: eight built-in ones and the table that datatype files,
// structure definitions and EQU aliases fill.
#ifndef DEADSYM_TEXT_DATATYPES_H_
#define DEADSYM_TEXT_DATATYPES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/hash.h"
#include "text/name_set.h"

namespace deadsym {

// The names a run has learnt as datatypes, compared with case counting. Names are only ever
// added (duplicates and the empty name included), and the only question ever asked is whether
// a word is one of them. One table per run, owned by its analysis state; under --each one a
// program.
//
// Programs of a run that include the same large header learn the same thousands of names from
// it. Such a batch is built once and shared by the tables that learn it, as long as it holds
// none of the names a table had (so that each name is counted once).
class DatatypeTable {
 public:
  void append(std::string_view name);
  // Adds every name of `batch`. REQUIRES: `batch` is not null and never changes.
  void appendAll(const std::shared_ptr<const NameSet>& batch);
  bool contains(std::string_view name) const;
  // How many distinct names it holds: it grows only when a name is learnt.
  size_t size() const;
  // The names it learnt one by one, and the batches it shares: no name is in two of them.
  const NameSet& own() const { return own_; }
  const std::vector<std::shared_ptr<const NameSet>>& batches() const { return batches_; }
  // Under --masm the table knows every type the assembler defines as well (REAL8, TBYTE,
  // SDWORD, XMMWORD, ...), in any case, as it knows the eight built-in ones.
  void knowAssemblerTypes() { assemblerTypes_ = true; }
  bool knowsAssemblerTypes() const { return assemblerTypes_; }

 private:
  // A word is looked up in each batch: past a few, a batch is copied in instead.
  static constexpr size_t kMostBatches = 4;

  NameSet own_;
  std::vector<std::shared_ptr<const NameSet>> batches_;
  bool assemblerTypes_ = false;
};

// The words one reading of a file asked a table about, each with the answer it got first. A
// later reading of the same file against another table goes alike, line for line, when that
// table answers every noted word the same: the table is the one thing the reading asked
// about that is not the file's own. The built-in names answer alike in every table and are
// not noted; nor is a name the reading learnt itself before asking about it, which the
// reading answers alike wherever it goes alike.
struct DatatypeQuestions {
  enum class Answer { kNo, kYes, kLearnt };

  // The first answer to a word stands: what follows in the reading went by it.
  void note(std::string_view word, bool answer);
  // The reading added `name` to the table: kept in `learntNames`, in order.
  void learnt(std::string_view name);
  // Whether `table` gives every noted word the answer the reading got. A shared batch of
  // names found to answer alike once is not looked through again.
  bool answeredAlikeBy(const DatatypeTable& table);

  std::unordered_map<std::string, Answer, StringViewHash, std::equal_to<>> answers;
  std::vector<std::string> datatypes;  // the words answered yes
  // What a reading that goes alike adds to the table.
  std::vector<std::string> learntNames;
  // Batches of names none of which is a word answered no.
  std::vector<std::shared_ptr<const NameSet>> batchesAnsweredAlike;
};

// True if `word` is "db", "dd", "dw", "dq", "BYTE", "WORD", "QWORD" or "DWORD" in any case,
// one of the assembler's other types in any case when the table knows them, or a name of
// `table` in exactly its case. A question about a name of the table goes into
// `questions` when it is not null.
bool isDatatype(const DatatypeTable& table, std::string_view word,
                DatatypeQuestions* questions = nullptr);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_DATATYPES_H_
