#include "analysis/word_table.h"

#include <bit>

namespace deadsym {

void WordEndings::include(const WordTable& table) {
  if (wanted_.size() < table.hasLength_.size()) wanted_.resize(table.hasLength_.size(), 0);
  for (size_t length = 1; length < table.hasLength_.size(); ++length) {
    if (table.hasLength_[length] && !wanted_[length]) {
      wanted_[length] = 1;
      valid_ = false;
    }
  }
}

void WordEndings::prepare(std::string_view line, WordRule rule) {
  if (valid_ && rule == rule_ && line == text_) return;
  valid_ = true;
  rule_ = rule;
  text_.assign(line);
  // A line has at most one ending a byte.
  if (endings_.size() < line.size()) endings_.resize(line.size());
  count_ = 0;
  const size_t reach = wanted_.size() - 1;
  const size_t size = line.size();
  size_t at = 0;
  if (rule == WordRule::kPlain) {
    while (at < size) {
      if (isWordDelimiter(line[at])) {
        ++at;
        continue;
      }
      const size_t start = at;
      while (at < size && !isWordDelimiter(line[at]))
        ++at;
      // The endings of the run [start, at) as long as names.
      const size_t longest = std::min(at - start, reach);
      uint64_t hash = 0;
      for (size_t length = 1; length <= longest; ++length) {
        hash = WordTable::extend(hash, line[at - length]);
        if (wanted_[length]) {
          endings_[count_++] = {static_cast<uint32_t>(at - length), static_cast<uint32_t>(length),
                                WordTable::mix(hash)};
        }
      }
    }
    return;
  }
  while (at < size) {
    if (!isNameChar(line[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < size && isNameChar(line[at]))
      ++at;
    // The whole run, where a word may end after it.
    const size_t length = at - start;
    if (length > reach || !wanted_[length]) continue;
    if (at < size && !endsWord(line[at], WordRule::kMasm)) continue;
    uint64_t hash = 0;
    for (size_t k = 1; k <= length; ++k)
      hash = WordTable::extend(hash, line[at - k]);
    endings_[count_++] = {static_cast<uint32_t>(start), static_cast<uint32_t>(length),
                          WordTable::mix(hash)};
  }
}

bool WordTable::holds(std::string_view name, WordRule rule) {
  if (name.empty()) return false;
  if (rule == WordRule::kPlain) return std::none_of(name.begin(), name.end(), isWordDelimiter);
  return std::all_of(name.begin(), name.end(), isNameChar);
}

void WordTable::build(const std::vector<std::string_view>& names, const std::vector<int32_t>& ids,
                      WordRule rule) {
  rule_ = rule;
  folds_.clear();
  text_.clear();
  ids_.clear();
  hasLength_.assign(1, 0);
  slots_.clear();
  filter_.clear();
  stamp_ = 0;
  if (names.empty()) return;

  // Sorting the names by their upper-case text puts each fold's names together.
  std::vector<std::string> upper(names.size());
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    upper[i].resize(names[i].size());
    std::transform(names[i].begin(), names[i].end(), upper[i].begin(), upperAscii);
    order[i] = i;
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return upper[a] < upper[b]; });

  slots_.resize(std::bit_ceil(2 * names.size()));
  filter_.assign(std::bit_ceil((16 * names.size() + 63) / 64), 0);
  for (size_t first = 0, last; first < order.size(); first = last) {
    const std::string& fold = upper[order[first]];
    last = first + 1;
    while (last < order.size() && upper[order[last]] == fold)
      ++last;
    const auto count = static_cast<uint32_t>(last - first);
    Fold entry{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(fold.size()), count,
               count == 1 ? ids[order[first]] : static_cast<int32_t>(ids_.size()), 0};
    text_ += fold;
    for (size_t k = first; k < last; ++k) {
      text_ += names[order[k]];
      if (count > 1) ids_.push_back(ids[order[k]]);
    }
    if (hasLength_.size() <= fold.size()) hasLength_.resize(fold.size() + 1, 0);
    hasLength_[fold.size()] = 1;
    uint64_t hash = 0;
    for (size_t i = fold.size(); i > 0; --i)
      hash = extend(hash, fold[i - 1]);
    insert(mix(hash), static_cast<int32_t>(folds_.size()));
    folds_.push_back(entry);
  }
}

void WordTable::insert(uint64_t mixed, int32_t fold) {
  const size_t mask = slots_.size() - 1;
  size_t at = mixed & mask;
  while (slots_[at].fold >= 0)
    at = (at + 1) & mask;
  const auto check = static_cast<uint32_t>(mixed >> 32);
  slots_[at] = Slot{check, fold};
  const size_t bit = filterBit(check);
  filter_[bit / 64] |= uint64_t{1} << (bit % 64);
}

}  // namespace deadsym
