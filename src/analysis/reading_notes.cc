/*
 * Keeps notes of each entry's calls and aliases in shared lists, with all their words packed into
 * one string. Each entry holds ranges into those lists. Entries map to readings through
 * readingOf_, so a repeated entry can share an earlier reading rather than copy it. lastReading_
 * remembers, for each file identity, the version last read and its entry, so an unchanged file can
 * reuse those notes. Once the lists outgrow kReadingNotesBound, everything is dropped and no
 * reading is offered again.
 */
#include "analysis/reading_notes.h"

namespace deadsym {

void ReadingNotes::beginEntry(size_t entry) {
  current_ = entry;
  // Entries skipped over stay kNone until they begin.
  if (readingOf_.size() <= entry) readingOf_.resize(entry + 1, kNone);
  readingOf_[entry] = static_cast<uint32_t>(readings_.size());
  Entry& notes = readings_.emplace_back();
  // The ranges start empty at the lists' ends, and add* moves the last bounds. Because of this, an
  // entry's records must all be added while it is current, so that its range stays contiguous.
  notes.firstCall = notes.lastCall = calls_.size();
  notes.firstAlias = notes.lastAlias = aliases_.size();
}

ReadingNotes::Entry& ReadingNotes::current() {
  // An entry noted without beginEntry is begun on first use.
  if (readingOf_.size() <= current_ || readingOf_[current_] == kNone) beginEntry(current_);
  return readings_[readingOf_[current_]];
}

// Gives the notes up once they outgrow their bound: nothing read later is noted, and what was
// noted is released.
bool ReadingNotes::fits(size_t words) {
  // The bound is measured as the word bytes plus sizeof(Noted) per record, counting the one about
  // to be added. For example, with 100 word bytes, a 5-byte word and 3 records, the test is 105 +
  // 4 * sizeof(Noted) <= the bound.
  if (!full_ && words_.size() + words + sizeof(Noted) * (calls_.size() + aliases_.size() + 1) <=
                    kReadingNotesBound) {
    return true;
  }
  // full_ never clears. Swapping with empty objects frees their capacity, which clear() would
  // keep.
  full_ = true;
  std::vector<NotedCall>().swap(calls_);
  std::vector<Noted>().swap(aliases_);
  std::string().swap(words_);
  return false;
}

void ReadingNotes::addCall(bool include, int64_t number, std::string_view word) {
  if (!fits(word.size())) return;
  calls_.push_back({number, words_.size(), static_cast<uint32_t>(word.size()), include});
  words_.append(word);
  current().lastCall = calls_.size();
}

void ReadingNotes::addAlias(int64_t number, std::string_view word1, std::string_view word2,
                            std::string_view word3) {
  if (!fits(word1.size() + word2.size() + word3.size())) return;
  // The three words are stored back to back, and their sizes let ownAlias split them apart again.
  aliases_.push_back({number, words_.size(), static_cast<uint32_t>(word1.size()),
                      static_cast<uint32_t>(word2.size()), static_cast<uint32_t>(word3.size())});
  words_.append(word1).append(word2).append(word3);
  current().lastAlias = aliases_.size();
}

void ReadingNotes::endEntry(int64_t lines, const std::optional<FileVersion>& version) {
  Entry& notes = current();
  notes.lines = lines;
  depth_ = depth_.then(notes.depth);
  // This overwrites any earlier reading noted for the same file identity.
  if (version.has_value()) lastReading_[version->identity] = {*version, current_};
}

std::optional<size_t> ReadingNotes::readingOf(const FileVersion& version) const {
  if (full_) return std::nullopt;
  const auto it = lastReading_.find(version.identity);
  // A different version of the same file gets no reading.
  if (it == lastReading_.end() || !(it->second.first == version)) return std::nullopt;
  return it->second.second;
}

void ReadingNotes::repeatEntry(size_t entry, size_t earlier) {
  if (readingOf_.size() <= entry) readingOf_.resize(entry + 1, kNone);
  readingOf_[entry] = readingOf_[earlier];
  depth_ = depth_.then(at(entry).depth);
}

void ReadingNotes::copyEntry(size_t entry, const ReadingNotes& other, size_t earlier,
                             const FileVersion& version) {
  beginEntry(entry);
  // The copied records go through addCall and addAlias, so they count against this object's bound.
  for (size_t at = other.firstCall(earlier); at < other.lastCall(earlier); ++at) {
    const Call noted = other.call(earlier, at);
    addCall(noted.include, noted.number, noted.word);
  }
  for (size_t at = other.firstAlias(earlier); at < other.lastAlias(earlier); ++at) {
    const Alias noted = other.alias(earlier, at);
    addAlias(noted.number, noted.word1, noted.word2, noted.word3);
  }
  current().depth = other.depth(earlier);
  endEntry(other.lines(earlier), version);
}

void ReadingNotes::borrowEntry(size_t entry, const ReadingNotes& other, size_t earlier,
                               const FileVersion& version) {
  beginEntry(entry);
  Entry& notes = current();
  notes = other.at(earlier);
  // An entry that was already borrowed keeps pointing at the notes that actually hold its words.
  if (notes.held == nullptr) notes.held = &other;
  endEntry(notes.lines, version);
}

bool ReadingNotes::holds(const ReadingNotes& other, size_t earlier) const {
  size_t words = 0;
  for (size_t at = other.firstCall(earlier); at < other.lastCall(earlier); ++at)
    words += other.call(earlier, at).word.size();
  for (size_t at = other.firstAlias(earlier); at < other.lastAlias(earlier); ++at) {
    const Alias noted = other.alias(earlier, at);
    words += noted.word1.size() + noted.word2.size() + noted.word3.size();
  }
  // Counts all of the earlier entry's words and records at once, as a copy would need them.
  const size_t noted = calls_.size() + aliases_.size() +
                       (other.lastCall(earlier) - other.firstCall(earlier)) +
                       (other.lastAlias(earlier) - other.firstAlias(earlier));
  return !full_ && words_.size() + words + sizeof(Noted) * noted <= kReadingNotesBound;
}

ReadingNotes::Call ReadingNotes::ownCall(size_t at) const {
  const NotedCall& noted = calls_[at];
  // These are views into words_, so they last only until words_ grows or is released.
  return {noted.include, noted.number, std::string_view(words_).substr(noted.at, noted.size)};
}

ReadingNotes::Alias ReadingNotes::ownAlias(size_t at) const {
  const Noted& noted = aliases_[at];
  const std::string_view words = std::string_view(words_).substr(noted.at);
  return {noted.number, words.substr(0, noted.size1), words.substr(noted.size1, noted.size2),
          words.substr(noted.size1 + noted.size2, noted.size3)};
}

}  // namespace deadsym
