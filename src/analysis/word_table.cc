#include "analysis/word_table.h"

#include <bit>

#include "text/prefetch.h"

namespace deadsym {

void WordEndings::include(const WordTable& table) {
  table.forEachFold([&](uint32_t block, const WordTable::FoldHeader& fold) {
    includeName(std::string_view(table.text_.data() + block + sizeof fold, fold.length));
  });
}

void WordEndings::includeName(std::string_view name) {
  const size_t length = name.size();
  if (wanted_.size() <= length) wanted_.resize(length + 1, 0);
  while (powers_.size() < wanted_.size())
    powers_.push_back(powers_.back() * WordTable::kFactor);
  if (!wanted_[length]) {
    wanted_[length] = 1;
    shortest_ = std::min(shortest_, length);
    valid_ = false;
  }
  const size_t k = key(name.data(), length);
  const uint64_t bit = uint64_t{1} << (k % 64);
  if ((keys_[k / 64] & bit) == 0) {
    keys_[k / 64] |= bit;
    valid_ = false;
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
      const size_t first = count_;
      for (size_t length = shortest_; length <= longest; ++length) {
        if (wanted_[length] && mayBeName(line.data() + at - length, length)) {
          endings_[count_++] = {static_cast<uint32_t>(at - length), static_cast<uint32_t>(length),
                                0};
        }
      }
      // Their hashes, summed from the end of the run backwards as far as the longest of them:
      // most runs have no such ending and cost no hashing at all.
      uint64_t sum = 0;
      for (size_t length = 1, next = first; next < count_; ++length) {
        sum += static_cast<unsigned char>(upperAscii(line[at - length])) * powers_[length - 1];
        if (endings_[next].length == length) endings_[next++].mixed = WordTable::mix(sum);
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
    if (length > reach || !wanted_[length] || !mayBeName(line.data() + start, length)) continue;
    if (at < size && !endsWord(line[at], WordRule::kMasm)) continue;
    endings_[count_++] = {static_cast<uint32_t>(start), static_cast<uint32_t>(length),
                          WordTable::hashOf(line.substr(start, length))};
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
  text_.clear();
  ids_.clear();
  hasLength_.assign(1, 0);
  slots_.clear();
  filter_.clear();
  folds_ = 0;
  capacity_ = 0;
  if (names.empty()) return;

  // First each name's fold, found through the slots themselves: while the table is built, a
  // slot holds the number of its fold, and a fold's text is its first name. A table of
  // 100,000 globals is built in one go, so this takes no allocation a name and no sort.
  // Every hash before any slot is filled: the slots and the filter of 100,000 names are larger
  // than the caches, so those of the names a few places ahead are asked for while a name is
  // put in, and the waits on memory overlap.
  struct Fold {
    uint32_t name;  // in `names`, its first
    uint32_t count;
  };
  std::vector<Fold> folds;
  std::vector<uint64_t> mixedOf(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    mixedOf[i] = hashOf(names[i]);
  slots_.resize(std::bit_ceil(names.size() + names.size() / 2 + 1));
  capacity_ = slots_.size() * 2 / 3;
  filter_.assign(std::bit_ceil((16 * names.size() + 63) / 64), 0);
  const size_t mask = slots_.size() - 1;
  constexpr size_t kAhead = 8;
  std::vector<uint32_t> foldOf(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (i + kAhead < names.size()) {
      const uint64_t ahead = mixedOf[i + kAhead];
      prefetch(&slots_[ahead & mask]);
      prefetch(&filter_[filterBit(static_cast<uint32_t>(ahead >> 32)) / 64]);
    }
    const std::string_view text = names[i];
    const uint64_t mixed = mixedOf[i];
    const auto check = static_cast<uint32_t>(mixed >> 32);
    size_t at = mixed & mask;
    for (; slots_[at].block != kEmpty; at = (at + 1) & mask) {
      if (slots_[at].check == check &&
          equalsIgnoreCase(names[folds[slots_[at].block].name], text)) {
        break;
      }
    }
    if (slots_[at].block == kEmpty) {
      slots_[at] = Slot{check, static_cast<uint32_t>(folds.size())};
      const size_t bit = filterBit(check);
      filter_[bit / 64] |= uint64_t{1} << (bit % 64);
      folds.push_back(Fold{static_cast<uint32_t>(i), 0});
      if (hasLength_.size() <= text.size()) hasLength_.resize(text.size() + 1, 0);
      hasLength_[text.size()] = 1;
    }
    foldOf[i] = slots_[at].block;
    ++folds[foldOf[i]].count;
  }

  // Then the block of each fold, with its names together, and its slot led to it.
  std::vector<uint32_t> firstOfFold(folds.size() + 1, 0);
  for (size_t f = 0; f < folds.size(); ++f)
    firstOfFold[f + 1] = firstOfFold[f] + folds[f].count;
  std::vector<uint32_t> byFold(names.size());
  std::vector<uint32_t> filled(firstOfFold.begin(), firstOfFold.end() - 1);
  for (size_t i = 0; i < names.size(); ++i)
    byFold[filled[foldOf[i]]++] = static_cast<uint32_t>(i);
  size_t bytes = sizeof(FoldHeader) * folds.size();
  for (const std::string_view name : names)
    bytes += name.size();
  text_.reserve(bytes);
  std::vector<uint32_t> blockOf(folds.size());
  for (size_t f = 0; f < folds.size(); ++f) {
    const Fold& fold = folds[f];
    const uint32_t first = firstOfFold[f];
    const auto length = static_cast<uint32_t>(names[fold.name].size());
    const FoldHeader h{length, fold.count,
                       fold.count == 1 ? ids[byFold[first]] : static_cast<int32_t>(ids_.size())};
    blockOf[f] = static_cast<uint32_t>(text_.size());
    text_.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (uint32_t k = first; k < first + fold.count; ++k) {
      text_ += names[byFold[k]];
      if (fold.count > 1) ids_.push_back(ids[byFold[k]]);
    }
  }
  // In slot order: the slots are larger than the caches, the blocks' places are not.
  for (Slot& slot : slots_) {
    if (slot.block != kEmpty) slot.block = blockOf[slot.block];
  }
  folds_ = folds.size();
}

int32_t WordTable::find(std::string_view name, bool& foldHeld) const {
  foldHeld = false;
  if (slots_.empty() || name.empty()) return -1;
  const uint64_t mixed = hashOf(name);
  const auto check = static_cast<uint32_t>(mixed >> 32);
  const size_t mask = slots_.size() - 1;
  for (size_t at = mixed & mask; slots_[at].block != kEmpty; at = (at + 1) & mask) {
    if (slots_[at].check != check) continue;
    const FoldHeader fold = header(slots_[at].block);
    const char* written = text_.data() + slots_[at].block + sizeof(FoldHeader);
    if (fold.length != name.size() ||
        !equalsIgnoreCase(name, std::string_view(written, fold.length))) {
      continue;
    }
    foldHeld = true;
    for (uint32_t k = 0; k < fold.count; ++k, written += fold.length) {
      if (std::string_view(written, fold.length) == name) {
        return fold.count == 1 ? fold.firstName : ids_[fold.firstName + k];
      }
    }
    return -1;
  }
  return -1;
}

void WordTable::add(std::string_view name, int32_t id) {
  const uint64_t mixed = hashOf(name);
  const auto check = static_cast<uint32_t>(mixed >> 32);
  const size_t mask = slots_.size() - 1;
  size_t at = mixed & mask;
  while (slots_[at].block != kEmpty)
    at = (at + 1) & mask;
  slots_[at] = Slot{check, static_cast<uint32_t>(text_.size())};
  const size_t bit = filterBit(check);
  filter_[bit / 64] |= uint64_t{1} << (bit % 64);
  if (hasLength_.size() <= name.size()) hasLength_.resize(name.size() + 1, 0);
  hasLength_[name.size()] = 1;
  const FoldHeader h{static_cast<uint32_t>(name.size()), 1, id};
  text_.append(reinterpret_cast<const char*>(&h), sizeof h);
  text_ += name;
  ++folds_;
}

}  // namespace deadsym
