#include "analysis/alias_notes.h"

namespace deadsym {

void AliasNotes::add(size_t entry, int64_t number, std::string_view word1, std::string_view word2,
                     std::string_view word3) {
  lines_.push_back({entry, number, words_.size(), static_cast<uint32_t>(word1.size()),
                    static_cast<uint32_t>(word2.size()), static_cast<uint32_t>(word3.size())});
  words_.append(word1).append(word2).append(word3);
}

AliasNotes::Line AliasNotes::line(size_t at) const {
  const Noted& noted = lines_[at];
  const std::string_view words = std::string_view(words_).substr(noted.at);
  return {noted.entry, noted.number, words.substr(0, noted.size1),
          words.substr(noted.size1, noted.size2),
          words.substr(noted.size1 + noted.size2, noted.size3)};
}

}  // namespace deadsym
