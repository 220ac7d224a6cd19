/*
 * Records each entry's noted lines, each a number and three words, keeping all words back to back
 * in one string and each line as an offset with three sizes. Calls go beginEntry, add per line,
 * then endEntry. When an entry reads a file an earlier entry already read, add only counts lines
 * matching the earlier ones in order; a full match lets the entry reuse the earlier range, and the
 * first mismatch copies the matched records and records normally from there.
 */
#include "analysis/alias_notes.h"

namespace deadsym {

void AliasNotes::beginEntry(size_t entry, const std::optional<FileIdentity>& file) {
  current_ = entry;
  if (entries_.size() <= entry) entries_.resize(entry + 1);
  entries_[entry] = {lines_.size(), lines_.size()};
  shared_.reset();
  matched_ = 0;
  if (!file.has_value()) return;
  // The file maps to the last entry that read it, so a repeat reading compares against that entry
  // and then takes its place.
  const auto [earlier, isNew] = lastReading_.try_emplace(*file, entry);
  if (isNew) return;
  shared_ = entries_[earlier->second];
  earlier->second = entry;
}

bool AliasNotes::same(const Noted& noted, int64_t number, std::string_view word1,
                      std::string_view word2, std::string_view word3) const {
  if (noted.number != number || noted.size1 != word1.size() || noted.size2 != word2.size() ||
      noted.size3 != word3.size()) {
    return false;
  }
  // The three words sit back to back from noted.at, so the stored sizes alone locate each one.
  const std::string_view words = std::string_view(words_).substr(noted.at);
  return words.substr(0, word1.size()) == word1 &&
         words.substr(word1.size(), word2.size()) == word2 &&
         words.substr(word1.size() + word2.size(), word3.size()) == word3;
}

void AliasNotes::stopSharing() {
  // The words stay where the earlier reading put them; only the line records are copied.
  for (size_t k = 0; k < matched_; ++k)
    lines_.push_back(lines_[shared_->first + k]);
  shared_.reset();
}

void AliasNotes::add(int64_t number, std::string_view word1, std::string_view word2,
                     std::string_view word3) {
  // An add before any beginEntry starts the current entry with no file, so that entries_[current_]
  // exists.
  if (entries_.size() <= current_) beginEntry(current_, std::nullopt);
  if (shared_.has_value()) {
    if (shared_->first + matched_ < shared_->last &&
        same(lines_[shared_->first + matched_], number, word1, word2, word3)) {
      ++matched_;
      return;
    }
    stopSharing();
  }
  lines_.push_back({number, words_.size(), static_cast<uint32_t>(word1.size()),
                    static_cast<uint32_t>(word2.size()), static_cast<uint32_t>(word3.size())});
  words_.append(word1).append(word2).append(word3);
  entries_[current_].last = lines_.size();
}

void AliasNotes::endEntry() {
  if (!shared_.has_value()) return;
  if (shared_->first + matched_ == shared_->last) {
    entries_[current_] = *shared_;
    shared_.reset();
    return;
  }
  stopSharing();
  entries_[current_].last = lines_.size();
}

AliasNotes::Line AliasNotes::line(size_t at) const {
  const Noted& noted = lines_[at];
  const std::string_view words = std::string_view(words_).substr(noted.at);
  return {noted.number, words.substr(0, noted.size1), words.substr(noted.size1, noted.size2),
          words.substr(noted.size1 + noted.size2, noted.size3)};
}

}  // namespace deadsym
