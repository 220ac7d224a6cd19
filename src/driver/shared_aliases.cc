/*
 * Tapes one going-over of a shared file's alias lines, per file identity, and replays its learnt
 * names for a program whose datatypes answer the taped questions alike. A caller tries repeat();
 * when it fails, it calls begin(), goes over the lines, then end(), which charges the budget and
 * files the tape.
 */
#include "driver/shared_aliases.h"

#include <algorithm>
#include <string>

namespace deadsym {

bool SharedAliases::repeat(AnalysisState& state, const FileVersion& version) {
  const auto it = tapes_.find(version.identity);
  if (it == tapes_.end()) return false;
  // The first tape of this exact version whose questions this state answers alike is used.
  const auto taped = std::find_if(it->second.begin(), it->second.end(), [&](Taped& tape) {
    return tape.version == version && tape.questions.answeredAlikeBy(state.datatypes);
  });
  if (taped == it->second.end()) return false;
  state.datatypes.appendAll(taped->learnt);
  return true;
}

void SharedAliases::begin(AnalysisState& state, const FileVersion& version) {
  std::vector<Taped>& tapes = tapes_[version.identity];
  // Tapes of other versions are dropped before the count is checked, so an edited file starts
  // again with none.
  std::erase_if(tapes, [&](const Taped& tape) { return tape.version != version; });
  if (tapes.size() >= kTapesPerFile || budget_.full()) return;
  taping_.emplace();
  taping_->version = version;
  state.hooks.datatypeQuestions = &taping_->questions;
}

void SharedAliases::end(AnalysisState& state) {
  if (!taping_.has_value()) return;
  state.hooks.datatypeQuestions = nullptr;
  // About what a noted word or name takes, with its string and its place in the table.
  for (const auto& [word, answer] : taping_->questions.answers)
    charge(sizeof(std::string) * 2 + word.size());
  auto learnt = std::make_shared<NameSet>();
  for (const std::string& name : taping_->questions.learntNames) {
    if (learnt->add(name)) charge(sizeof(std::string) + 2 * sizeof(uint64_t) + name.size());
  }
  taping_->learnt = std::move(learnt);
  // The set holds them now.
  std::vector<std::string>().swap(taping_->questions.learntNames);
  tapes_[taping_->version.identity].push_back(std::move(*taping_));
  taping_.reset();
}

}  // namespace deadsym
