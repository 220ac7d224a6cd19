#include "driver/shared_aliases.h"

#include <algorithm>
#include <string>

namespace deadsym {

bool SharedAliases::repeat(AnalysisState& state, const FileVersion& version) {
  const auto it = tapes_.find(version.identity);
  if (it == tapes_.end()) return false;
  const auto taped = std::find_if(it->second.begin(), it->second.end(), [&](const Taped& tape) {
    return tape.version == version && tape.questions.answeredAlikeBy(state.datatypes);
  });
  if (taped == it->second.end()) return false;
  for (const std::string& name : taped->questions.learntNames)
    state.datatypes.append(name);
  return true;
}

void SharedAliases::begin(AnalysisState& state, const FileVersion& version) {
  std::vector<Taped>& tapes = tapes_[version.identity];
  std::erase_if(tapes, [&](const Taped& tape) { return tape.version != version; });
  if (tapes.size() >= kTapesPerFile || bytes_ > kBound) return;
  taping_.emplace();
  taping_->version = version;
  state.datatypeQuestions = &taping_->questions;
}

void SharedAliases::end(AnalysisState& state) {
  if (!taping_.has_value()) return;
  state.datatypeQuestions = nullptr;
  // About what a noted word or name takes, with its string and its place in the table.
  for (const auto& [word, answer] : taping_->questions.answers)
    bytes_ += sizeof(std::string) * 2 + word.size();
  for (const std::string& name : taping_->questions.learntNames)
    bytes_ += sizeof(std::string) + name.size();
  tapes_[taping_->version.identity].push_back(std::move(*taping_));
  taping_.reset();
}

}  // namespace deadsym
