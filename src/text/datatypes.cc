#include "text/datatypes.h"

#include <algorithm>

#include "text/hash.h"
#include "text/match.h"

namespace deadsym {

namespace {

uint64_t lengthBit(size_t length) {
  return uint64_t{1} << (length < 63 ? length : 63);
}

}  // namespace

void DatatypeTable::place(uint32_t name) {
  const size_t mask = slots_.size() - 1;
  size_t at = hashBytes(names_[name]) & mask;
  while (slots_[at] != 0)
    at = (at + 1) & mask;
  slots_[at] = name + 1;
}

void DatatypeTable::append(std::string_view name) {
  if (contains(name)) return;
  names_.emplace_back(name);
  lengths_ |= lengthBit(name.size());
  if (2 * names_.size() > slots_.size()) {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    for (uint32_t k = 0; k < names_.size(); ++k)
      place(k);
  } else {
    place(static_cast<uint32_t>(names_.size() - 1));
  }
}

bool DatatypeTable::contains(std::string_view name) const {
  if ((lengths_ & lengthBit(name.size())) == 0) return false;
  const size_t mask = slots_.size() - 1;
  for (size_t at = hashBytes(name) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    if (names_[slots_[at] - 1] == name) return true;
  }
  return false;
}

void DatatypeQuestions::note(std::string_view word, bool answer) {
  if (answers.find(word) != answers.end()) return;
  answers.emplace(word, answer ? Answer::kYes : Answer::kNo);
  if (answer) datatypes.emplace_back(word);
}

void DatatypeQuestions::learnt(std::string_view name) {
  learntNames.emplace_back(name);
  if (answers.find(name) != answers.end()) return;
  answers.emplace(name, Answer::kLearnt);
}

bool DatatypeQuestions::answeredAlikeBy(const DatatypeTable& table) const {
  if (!std::all_of(datatypes.begin(), datatypes.end(),
                   [&](const std::string& word) { return table.contains(word); })) {
    return false;
  }
  // Most words asked about are no datatype in any program (the targets of a header's
  // constants): where the table holds fewer names than that, its names are looked up among
  // the words instead.
  if (table.size() < answers.size()) {
    return std::none_of(table.names().begin(), table.names().end(), [&](const std::string& name) {
      const auto it = answers.find(name);
      return it != answers.end() && it->second == Answer::kNo;
    });
  }
  return std::none_of(answers.begin(), answers.end(), [&](const auto& question) {
    return question.second == Answer::kNo && table.contains(question.first);
  });
}

bool isDatatype(const DatatypeTable& table, std::string_view word, DatatypeQuestions* questions) {
  static constexpr std::string_view kBuiltin[] = {"db",   "dd",   "dw",    "dq",
                                                  "BYTE", "WORD", "QWORD", "DWORD"};
  for (std::string_view name : kBuiltin) {
    if (equalsIgnoreCase(word, name)) return true;
  }
  const bool answer = table.contains(word);
  if (questions != nullptr) questions->note(word, answer);
  return answer;
}

}  // namespace deadsym
