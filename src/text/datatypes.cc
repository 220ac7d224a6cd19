#include "text/datatypes.h"

#include <algorithm>
#include <span>

#include "text/match.h"

namespace deadsym {

void DatatypeTable::append(std::string_view name) {
  if (!contains(name)) own_.add(name);
}

void DatatypeTable::appendAll(const std::shared_ptr<const NameSet>& batch) {
  if (batch->size() == 0 || std::find(batches_.begin(), batches_.end(), batch) != batches_.end())
    return;
  // Whether a name of the batch is in the table already, by looking the smaller side up in
  // the larger.
  const auto inBatch = [&](const NameSet& names) {
    return std::any_of(names.names().begin(), names.names().end(),
                       [&](const std::string& name) { return batch->contains(name); });
  };
  bool overlaps = false;
  if (size() < batch->size()) {
    overlaps = inBatch(own_) || std::any_of(batches_.begin(), batches_.end(),
                                            [&](const auto& held) { return inBatch(*held); });
  } else {
    overlaps = std::any_of(batch->names().begin(), batch->names().end(),
                           [&](const std::string& name) { return contains(name); });
  }
  if (!overlaps && batches_.size() < kMostBatches) {
    batches_.push_back(batch);
    return;
  }
  for (const std::string& name : batch->names())
    append(name);
}

bool DatatypeTable::contains(std::string_view name) const {
  return own_.contains(name) ||
         std::any_of(batches_.begin(), batches_.end(),
                     [&](const auto& batch) { return batch->contains(name); });
}

size_t DatatypeTable::size() const {
  size_t count = own_.size();
  for (const auto& batch : batches_)
    count += batch->size();
  return count;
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

bool DatatypeQuestions::answeredAlikeBy(const DatatypeTable& table) {
  if (!std::all_of(datatypes.begin(), datatypes.end(),
                   [&](const std::string& word) { return table.contains(word); })) {
    return false;
  }
  // Whether no name of `names` is a word answered no. Most words asked about are no datatype
  // in any program (the targets of a header's constants): where the set holds fewer names
  // than that, its names are looked up among the words instead.
  const auto alike = [&](const NameSet& names) {
    if (names.size() < answers.size()) {
      return std::none_of(names.names().begin(), names.names().end(), [&](const std::string& name) {
        const auto it = answers.find(name);
        return it != answers.end() && it->second == Answer::kNo;
      });
    }
    return std::none_of(answers.begin(), answers.end(), [&](const auto& question) {
      return question.second == Answer::kNo && names.contains(question.first);
    });
  };
  if (!alike(table.own())) return false;
  for (const auto& batch : table.batches()) {
    if (std::find(batchesAnsweredAlike.begin(), batchesAnsweredAlike.end(), batch) !=
        batchesAnsweredAlike.end()) {
      continue;
    }
    if (!alike(*batch)) return false;
    batchesAnsweredAlike.push_back(batch);
  }
  return true;
}

bool isDatatype(const DatatypeTable& table, std::string_view word, DatatypeQuestions* questions) {
  static constexpr std::string_view kBuiltin[] = {"db",   "dd",   "dw",    "dq",
                                                  "BYTE", "WORD", "QWORD", "DWORD"};
  for (std::string_view name : kBuiltin) {
    if (equalsIgnoreCase(word, name)) return true;
  }
  // Every table of a run answers these alike, so no question about them is noted. By length:
  // most words asked about have none of these lengths, or differ in the first letter.
  static constexpr std::string_view kTwo[] = {"dt", "df"};
  static constexpr std::string_view kFive[] = {"TBYTE", "FWORD", "SBYTE", "SWORD",
                                               "OWORD", "REAL4", "REAL8"};
  static constexpr std::string_view kSix[] = {"SDWORD", "SQWORD", "REAL10", "MMWORD"};
  static constexpr std::string_view kSeven[] = {"XMMWORD", "YMMWORD", "ZMMWORD"};
  if (table.knowsAssemblerTypes()) {
    std::span<const std::string_view> sameLength;
    switch (word.size()) {
      case 2:
        sameLength = kTwo;
        break;
      case 5:
        sameLength = kFive;
        break;
      case 6:
        sameLength = kSix;
        break;
      case 7:
        sameLength = kSeven;
        break;
      default:
        break;
    }
    for (std::string_view name : sameLength) {
      if (equalsIgnoreCase(word, name)) return true;
    }
  }
  const bool answer = table.contains(word);
  if (questions != nullptr) questions->note(word, answer);
  return answer;
}

}  // namespace deadsym
