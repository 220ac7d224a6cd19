// What pass 1 notes of each reading of a source file, so that the files need not be read
// again where the notes hold all that reading would find:
// - pass 2 only learns datatype aliases and keeps the structure depth, so it acts on the alias
//   lines and structure steps noted for every entry of the list, and reads no file;
// - pass 1 itself acts only on include lines, structure lines and structure ends, so a later
//   reading of the same, unchanged file (an include that every module names) repeats what
//   the first one noted instead of reading it.
#ifndef DEADSYM_ANALYSIS_READING_NOTES_H_
#define DEADSYM_ANALYSIS_READING_NOTES_H_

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

// What the notes may take at most, in bytes: many times what the EQU and structure lines of a
// large include set take, and a bound that does not grow with the files.
inline constexpr size_t kReadingNotesBound = size_t{8} << 20;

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
  // The steps of these lines followed by those of `later`.
  DepthSteps then(const DepthSteps& later) const {
    return {shift + later.shift, std::max(floor + later.shift, later.floor)};
  }
};

class ReadingNotes {
 public:
  // A line of pass 1 that acts beyond its file: an include line with its word 2, or a line
  // that names a structure, with its word 1.
  struct Call {
    bool include = false;
    int64_t number = 0;
    std::string_view word;  // valid while the notes live
  };
  // A line that may make an alias, with its first three words.
  struct Alias {
    int64_t number = 0;
    std::string_view word1, word2, word3;  // valid while the notes live
  };

  // Starts the notes of list entry `entry`, which pass 1 reads after every lower entry.
  // Until endEntry(), the calls below note lines of that entry.
  void beginEntry(size_t entry);
  // An include line and its word 2; a line that names a structure and its word 1.
  void addInclude(int64_t number, std::string_view word) { addCall(true, number, word); }
  void addStructure(int64_t number, std::string_view word) { addCall(false, number, word); }
  void addAlias(int64_t number, std::string_view word1, std::string_view word2,
                std::string_view word3);
  void openStructure() { current().depth.open(); }
  void closeStructure() { current().depth.close(); }
  // Ends the entry begun last: it held `lines` lines, and was read from the file at `version`.
  void endEntry(int64_t lines, const std::optional<FileVersion>& version);

  // The entry that was read last of the file at `version`, if it stood so then.
  std::optional<size_t> readingOf(const FileVersion& version) const;
  // Entry `entry` was not read: its notes are those of `earlier`, a reading of the same file.
  void repeatEntry(size_t entry, size_t earlier);
  // Entry `entry` was not read: its notes are a copy of those that `other` (the notes of
  // another run) holds of its entry `earlier`, a reading of the same file at `version`.
  void copyEntry(size_t entry, const ReadingNotes& other, size_t earlier,
                 const FileVersion& version);
  // As copyEntry, but the notes stay where `other` keeps them and are read from there: a
  // header of 30,000 alias lines that every program of a run includes is not copied into each
  // program's notes. `other` must outlive these notes, and must keep what it holds of `earlier`
  // (notes that take readings of other runs never give up: see holds()).
  void borrowEntry(size_t entry, const ReadingNotes& other, size_t earlier,
                   const FileVersion& version);
  // Whether copying entry `earlier` of `other` into these notes keeps them within their bound.
  bool holds(const ReadingNotes& other, size_t earlier) const;

  // About what the notes take, in bytes.
  size_t bytes() const {
    return words_.size() + sizeof(NotedCall) * calls_.size() + sizeof(Noted) * aliases_.size();
  }

  // The notes of `entry`; an entry never begun has none, and none has any once the notes are
  // full. Its calls and aliases are call(entry, at) and alias(entry, at) for `at` from first
  // to last.
  size_t firstCall(size_t entry) const { return at(entry).firstCall; }
  size_t lastCall(size_t entry) const { return at(entry).lastCall; }
  Call call(size_t entry, size_t at) const { return holder(entry).ownCall(at); }
  size_t firstAlias(size_t entry) const { return at(entry).firstAlias; }
  size_t lastAlias(size_t entry) const { return at(entry).lastAlias; }
  Alias alias(size_t entry, size_t at) const { return holder(entry).ownAlias(at); }
  // The notes that keep what `entry` noted: these, or those it was borrowed from. Two entries
  // with the same holder and first alias share their alias lines.
  const ReadingNotes& holder(size_t entry) const {
    const ReadingNotes* held = at(entry).held;
    return held != nullptr ? *held : *this;
  }
  int64_t lines(size_t entry) const { return at(entry).lines; }
  const DepthSteps& depth(size_t entry) const { return at(entry).depth; }

  // The structure steps of every entry ended so far, in order.
  const DepthSteps& depth() const { return depth_; }

  // Whether the notes grew past their bound and were given up: then pass 2 reads every file,
  // and pass 1 repeats no reading. A file of millions of EQU lines is read again rather than
  // held in memory.
  bool full() const { return full_; }

 private:
  struct Entry {
    size_t firstCall = 0, lastCall = 0;
    size_t firstAlias = 0, lastAlias = 0;
    int64_t lines = 0;
    DepthSteps depth;
    // Where the calls and aliases are kept, when borrowed from other notes; null for here.
    const ReadingNotes* held = nullptr;
  };
  // Words are kept one after another in one string: a windows.inc of thousands of EQU lines
  // takes no allocation a line.
  struct Noted {
    int64_t number;
    size_t at;
    uint32_t size1, size2, size3;
  };
  const Entry& at(size_t entry) const {
    if (full_ || entry >= readingOf_.size() || readingOf_[entry] == kNone) return none_;
    return readings_[readingOf_[entry]];
  }
  struct NotedCall {
    int64_t number;
    size_t at;
    uint32_t size;
    bool include;
  };
  Call ownCall(size_t at) const;
  Alias ownAlias(size_t at) const;
  Entry& current();
  bool fits(size_t words);
  void addCall(bool include, int64_t number, std::string_view word);

  // The notes of each reading; an entry that repeats a reading shares its notes, so a file
  // listed 100,000 times takes 4 bytes an entry.
  static constexpr uint32_t kNone = UINT32_MAX;
  std::vector<Entry> readings_;
  std::vector<uint32_t> readingOf_;  // per list entry: its index in readings_, or kNone
  std::vector<NotedCall> calls_;
  std::vector<Noted> aliases_;
  std::string words_;
  std::map<FileIdentity, std::pair<FileVersion, size_t>> lastReading_;  // of each file
  DepthSteps depth_;
  size_t current_ = 0;  // the entry begun last
  bool full_ = false;
  Entry none_;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_READING_NOTES_H_
