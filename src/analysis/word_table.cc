#include "analysis/word_table.h"

#include <bit>

namespace deadsym {

bool WordTable::holds(std::string_view name, WordRule rule) {
  if (name.empty()) return false;
  if (rule == WordRule::kPlain) return std::none_of(name.begin(), name.end(), isWordDelimiter);
  return std::all_of(name.begin(), name.end(), isNameChar);
}

void WordTable::build(const std::vector<std::string_view>& names, WordRule rule) {
  rule_ = rule;
  foldText_.clear();
  foldStart_.assign(1, 0);
  firstId_.clear();
  ids_.clear();
  hasLength_.assign(1, 0);
  slots_.clear();
  filter_.clear();
  seen_.clear();
  stamp_ = 0;
  if (names.empty()) return;

  // Names that differ in case only share a fold: sorting them by their upper-case text puts
  // each fold's names together.
  std::vector<std::string> upper(names.size());
  std::vector<int32_t> order(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    upper[i].resize(names[i].size());
    std::transform(names[i].begin(), names[i].end(), upper[i].begin(), upperAscii);
    order[i] = static_cast<int32_t>(i);
  }
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return upper[a] < upper[b]; });

  slots_.resize(std::bit_ceil(2 * names.size()));
  filter_.assign(std::bit_ceil((16 * names.size() + 63) / 64), 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const std::string& text = upper[order[k]];
    if (k == 0 || text != upper[order[k - 1]]) {
      const auto fold = static_cast<int32_t>(firstId_.size());
      firstId_.push_back(static_cast<uint32_t>(ids_.size()));
      foldText_ += text;
      foldStart_.push_back(static_cast<uint32_t>(foldText_.size()));
      if (hasLength_.size() <= text.size()) hasLength_.resize(text.size() + 1, 0);
      hasLength_[text.size()] = 1;
      uint64_t hash = 0;
      for (size_t i = text.size(); i > 0; --i)
        hash = extend(hash, text[i - 1]);
      insert(hash, fold);
    }
    ids_.push_back(order[k]);
  }
  firstId_.push_back(static_cast<uint32_t>(ids_.size()));
  seen_.assign(firstId_.size() - 1, 0);
}

void WordTable::insert(uint64_t hash, int32_t fold) {
  const uint64_t mixed = mix(hash);
  const size_t mask = slots_.size() - 1;
  size_t at = mixed & mask;
  while (slots_[at].fold >= 0)
    at = (at + 1) & mask;
  const auto check = static_cast<uint32_t>(mixed >> 32);
  slots_[at] = Slot{check, fold};
  const size_t bit = check & (filter_.size() * 64 - 1);
  filter_[bit / 64] |= uint64_t{1} << (bit % 64);
}

}  // namespace deadsym
