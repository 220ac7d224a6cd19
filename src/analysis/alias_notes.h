// What pass 2 needs of the sources, noted while pass 1 reads them. Pass 2 only learns
// datatype aliases and keeps the structure depth, so it can act on these notes instead of
// reading and splitting every line of every file again.
#ifndef DEADSYM_ANALYSIS_ALIAS_NOTES_H_
#define DEADSYM_ANALYSIS_ALIAS_NOTES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/platform.h"

namespace deadsym {

// How the structure openings and ends of a run of lines move the depth. An opening adds 1 and
// an end takes 1 away but never goes below 0, so whatever the depth d before the lines, it is
// max(d + shift, floor) after them.
struct DepthSteps {
  int64_t shift = 0;
  int64_t floor = 0;

  void open() {
    ++shift;
    ++floor;
  }
  void close() {
    --shift;
    floor = std::max<int64_t>(floor - 1, 0);
  }
  int64_t after(int64_t depth) const { return std::max(depth + shift, floor); }
};

// The lines of each entry of the source list that may make an alias, with their first three
// words, and the structure steps of all lines.
//
// An include file that every module names is read once for each, and a windows.inc holds
// thousands of EQU lines: an entry whose lines turn out the same as those of an earlier reading
// of the same file shares that entry's notes, so that they take memory once a file.
class AliasNotes {
 public:
  struct Line {
    int64_t number = 0;
    std::string_view word1, word2, word3;  // valid while the notes live
  };

  // Starts the notes of list entry `entry`, which pass 1 reads after every lower entry;
  // `file` is which file it is, if that can be told. Until the next call, add() notes lines
  // of that entry.
  void beginEntry(size_t entry, const std::optional<FileIdentity>& file);
  void add(int64_t number, std::string_view word1, std::string_view word2, std::string_view word3);
  // Ends the notes of the entry begun last.
  void endEntry();

  // The lines noted for `entry` are line(at) for at in [first, last).
  size_t first(size_t entry) const { return entry < entries_.size() ? entries_[entry].first : 0; }
  size_t last(size_t entry) const { return entry < entries_.size() ? entries_[entry].last : 0; }
  Line line(size_t at) const;

  DepthSteps depth;

 private:
  // Words are kept one after another in one string, so that an EQU line takes no allocation.
  struct Noted {
    int64_t number;
    size_t at;
    uint32_t size1, size2, size3;
  };
  struct Range {
    size_t first = 0;
    size_t last = 0;
  };
  bool same(const Noted& noted, int64_t number, std::string_view word1, std::string_view word2,
            std::string_view word3) const;
  // Gives up sharing: the entry gets its own copy of the lines matched so far.
  void stopSharing();

  std::vector<Noted> lines_;
  std::string words_;
  std::vector<Range> entries_;
  std::map<FileIdentity, size_t> lastReading_;  // the last entry read of each file
  size_t current_ = 0;
  // While the current entry's lines are those of the earlier reading `shared_`: how many.
  std::optional<Range> shared_;
  size_t matched_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_ALIAS_NOTES_H_
