// What pass 2 needs of the sources, noted while pass 1 reads them. Pass 2 only learns
// datatype aliases and keeps the structure depth, so it can act on these notes instead of
// reading and splitting every line of every file again.
#ifndef DEADSYM_ANALYSIS_ALIAS_NOTES_H_
#define DEADSYM_ANALYSIS_ALIAS_NOTES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The lines that may make an alias, in the order pass 1 met them, with their first three
// words, and the structure steps of all lines.
class AliasNotes {
 public:
  struct Line {
    size_t entry = 0;  // index in the source list
    int64_t number = 0;
    std::string_view word1, word2, word3;  // valid while the notes live and add() is not called
  };

  void add(size_t entry, int64_t number, std::string_view word1, std::string_view word2,
           std::string_view word3);
  size_t size() const { return lines_.size(); }
  Line line(size_t at) const;

  DepthSteps depth;

 private:
  // The words of every line are kept one after another in one string: thousands of EQU lines
  // (a windows.inc) take no allocation each.
  struct Noted {
    size_t entry;
    int64_t number;
    size_t at;
    uint32_t size1, size2, size3;
  };
  std::vector<Noted> lines_;
  std::string words_;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_ALIAS_NOTES_H_
