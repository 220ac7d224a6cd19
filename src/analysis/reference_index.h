// Which records of a symbol list a line references, found with one scan of the line per
// segment of the list, over the distinct names of the segment: a WordTable for the names it
// can hold (all but a few odd ones), and the automaton of a NameIndex for the rest. Gives exactly
// what testing every record in turn gives, in the same order.
#ifndef DEADSYM_ANALYSIS_REFERENCE_INDEX_H_
#define DEADSYM_ANALYSIS_REFERENCE_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/name_index.h"
#include "analysis/reference_tape.h"
#include "analysis/symbol.h"
#include "analysis/word_table.h"
#include "text/match.h"

namespace deadsym {

// The index is made for one list and holds views of the names of its records.
//
// REQUIRES: the word rule is set before the first update(); between two calls of clear(), records
// are only ever appended to that list, never removed, moved or renamed; every call is given that
// same list; a forEachReference() or countReferences() call comes after the update() that saw the
// list's current length; the counts that countReferences() keeps are handed to the records by
// settle() before anything reads a record's refCount. Lifetime: the records of the list must
// outlive the index, or the index must be cleared before they go.
class ReferenceIndex {
 public:
  // With `endings`, lines are split into word endings there, and the list of a line is shared
  // with every other index given the same object, which must outlive this one.
  explicit ReferenceIndex(WordEndings* endings = nullptr)
      : endings_(endings != nullptr ? endings : &ownEndings_) {}
  // An index for another thread, over the same list as `other` and sharing the tables it built,
  // which scans only read: the two can look lines up at once, and each counts references of its
  // own, from none. With `endings`, as above, which must include those tables (a copy of the
  // endings `other` uses does); without, it keeps a copy of those of `other`.
  // REQUIRES: `other` is up to date with the list, which does not grow while both live.
  // Lifetime: the tables last as long as either index.
  ReferenceIndex(const ReferenceIndex& other, WordEndings* endings);
  ReferenceIndex(const ReferenceIndex&) = delete;
  ReferenceIndex& operator=(const ReferenceIndex&) = delete;

  // Brings the index up to date with the records appended to `list` since the last call.
  // Appended records go into the last segment in place when it has room for them (see
  // Segment::append()). Otherwise they go into a new segment, merged with the last segments
  // while those are not much larger, so a list that grows a few records at a time costs
  // O(n log n) to index in all, and a line is scanned once per segment, at most log2(n) + 1
  // times.
  void update(const SymbolList& list);

  // Forgets every record, for a list that was emptied, or to release the tables (the next
  // update() indexes the whole list again). Counts not yet settled are lost.
  void clear() { segments_.clear(); }

  // How many scans a line takes.
  size_t segmentCount() const { return segments_.size(); }

  // How a name must stand in a line to be referenced there; kPlain unless set.
  void setWordRule(WordRule rule) { rule_ = rule; }

  // Calls visit(symbol) for every record of `list` that `line` references, in list order.
  // With `labelCheck`, a label is not referenced by a line whose first occurrence of its name
  // is followed by ':'. The cost grows with the records visited.
  template <typename Visit>
  void forEachReference(std::string_view line, const SymbolList& list, bool labelCheck,
                        Visit&& visit);

  // Adds one reference to every record that `line` references, as forEachReference() finds
  // them, without visiting the records: the count is kept per distinct name, so that a
  // thousand records of one name cost what one does.
  // Each count raised is also noted on `tape`, if not null.
  void countReferences(std::string_view line, bool labelCheck, ReferenceTape* tape = nullptr);

  // Adds the counts kept by countReferences() to the records' refCount.
  void settle(const SymbolList& list);

 private:
  // How the whole-word test has gone so far on the line being scanned.
  struct WholeWordTest {
    size_t searches = 0;       // names tested with a search of their own
    bool lineScanned = false;  // the upper-case index has marked the line's whole words
  };

  // A few names found in a line are searched for one by one: a short name with a plain
  // search, which costs up to the line's length times the name's, a long one in linear time.
  // Past the few, a scan through an automaton costs the line's length once.
  static constexpr size_t kSearches = 8;
  static constexpr size_t kSearchedNameLength = 32;

  // What the scans of a segment only read: the distinct names of its records, in a WordTable
  // and a NameIndex, and the records of each name. An index that counts the same list on another
  // thread shares it.
  struct Tables {
    std::vector<std::string_view> names;  // distinct names, views into the records
    WordTable table;                      // of the names it holds
    std::vector<int32_t> tableNames;      // their ids, which the exact index gives by place
    std::vector<int32_t> indexNames;      // the others: index id i is name indexNames[i]
    // The records of name i, as positions in the list: firstRecord[i], then on through
    // nextRecord (by position - the segment's begin) to kNoRecord; lastRecord[i] is the last.
    static constexpr uint32_t kNoRecord = UINT32_MAX;
    std::vector<uint32_t> firstRecord;
    std::vector<uint32_t> lastRecord;
    std::vector<uint32_t> nextRecord;
  };

  // The records [begin, end) of the list: their tables, and what this index counts and notes
  // while it scans lines in them.
  struct Segment {
    void build(const SymbolList& list, size_t first, size_t last, WordRule rule);
    // A segment with the same tables and none of the counts, for an index on another thread.
    Segment sharingTables() const;
    // How taking records in place went: done, no room left in the table, or not possible.
    enum class Append { kDone, kFull, kRefused };
    // Takes the records [end, last) of the list in without building anything again, when all
    // their names go in the table, neither index made on demand is made yet and no other index
    // shares the tables. Does nothing unless it returns kDone; names added are given to
    // `endings`.
    Append append(const SymbolList& list, size_t last, WordRule rule, WordEndings& endings);
    void settle(const SymbolList& list);
    // Calls visit(record) for each record of name `id`, in list order.
    template <typename Visit>
    void forEachRecord(int32_t id, Visit&& visit) const {
      for (uint32_t r = tables->firstRecord[id]; r != Tables::kNoRecord;
           r = tables->nextRecord[r - begin]) {
        visit(r);
      }
    }
    // Whether some occurrence of name `id` in `line`, in any case, is followed by the end of
    // the line or a word delimiter.
    bool wholeWord(int32_t id, std::string_view line, WholeWordTest& test);
    // The index of the names of the table as written, made the first time it is needed.
    NameIndex& exactIndex();

    size_t begin = 0;
    size_t end = 0;
    std::shared_ptr<Tables> tables;
    // Of the names the table cannot hold. A scan of it notes what it found, so each index has
    // a copy of its own.
    NameIndex index;
    // References counted per name and not yet added to the records: those that count for
    // every record of the name, and those that count for its procedures only (the line's
    // first occurrence of the name was followed by ':', which declares a label).
    std::vector<int64_t> pendingAll;
    std::vector<int64_t> pendingProcs;
    bool pending = false;
    // For a record taken in by append() under a name that had counts not yet settled: those
    // counts, which are not its own (by position - begin; empty until such a record comes).
    std::vector<int64_t> countedBeforeAll;
    std::vector<int64_t> countedBeforeProcs;
    // For lines where the table finds many names, or long ones: an index of the table's
    // names as written, which finds where each first occurs; and, by the MASM rule, the
    // names the table found whole (== tableStamp). Made by each index that needs them.
    std::unique_ptr<NameIndex> exact;
    std::vector<uint32_t> tableSeen;
    uint32_t tableStamp = 0;
    // The upper-case index of the names, for the whole-word decision.
    std::unique_ptr<NameIndex> folded;
    std::vector<int32_t> foldedOf;        // name i is folded name foldedOf[i]
    std::vector<uint32_t> wholeWordSeen;  // == wholeWordStamp: a whole word in this line
    uint32_t wholeWordStamp = 0;
  };

  // Calls hit(id, colonAfter) for every distinct name of the segment that `line` references.
  template <typename Hit>
  void forEachName(Segment& segment, std::string_view line, Hit&& hit);
  // The same for the names of the table, when it found many in the line.
  template <typename Hit>
  void forManyTableNames(Segment& segment, std::string_view line, Hit& hit);
  // Calls hit(id, colonAfter) if name `id`, `length` bytes long and first found as written at
  // `first`, stands whole there, or else if wholeElsewhere() says it does somewhere in `line`.
  template <typename Hit, typename WholeElsewhere>
  void hitIfWhole(std::string_view line, int32_t id, size_t first, size_t length, Hit& hit,
                  WholeElsewhere&& wholeElsewhere) const;

  WordRule rule_ = WordRule::kPlain;
  WordEndings ownEndings_;
  WordEndings* endings_;
  std::vector<Segment> segments_;
  std::vector<uint32_t> hits_;  // records referenced by the current line, in one segment
  // The names the table found in the current line, with their written text.
  std::vector<std::pair<int32_t, std::string_view>> wholeNames_;
  std::vector<uint32_t> failure_;  // working memory of findLinear
};

template <typename Hit>
void ReferenceIndex::forEachName(Segment& segment, std::string_view line, Hit&& hit) {
  // A name the table finds stands whole in some case; it is referenced if it occurs as
  // written, and its first such occurrence tells whether a ':' follows it.
  wholeNames_.clear();
  endings_->prepare(line, rule_);
  const bool few = segment.tables->table.scan(*endings_, [&](int32_t id, std::string_view name) {
    for (const auto& [held, written] : wholeNames_) {
      if (held == id) return true;  // found again further on
    }
    if (wholeNames_.size() == kSearches) return false;
    wholeNames_.emplace_back(id, name);
    return true;
  });
  if (few) {
    for (const auto& [id, name] : wholeNames_) {
      const size_t first =
          name.size() <= kSearchedNameLength ? line.find(name) : findLinear(line, name, failure_);
      if (first == std::string_view::npos) continue;
      const size_t after = first + name.size();
      hit(id, after < line.size() && line[after] == ':');
    }
  } else {
    forManyTableNames(segment, line, hit);
  }
  const Tables& tables = *segment.tables;
  if (tables.indexNames.empty()) return;
  WholeWordTest test;
  segment.index.scan(line, [&](int32_t indexId, size_t first) {
    const int32_t id = tables.indexNames[indexId];
    const std::string_view name = tables.names[id];
    hitIfWhole(line, id, first, name.size(), hit, [&] {
      return rule_ == WordRule::kPlain ? segment.wholeWord(id, line, test)
                                       : containsWord(line, name, rule_);
    });
  });
}

template <typename Hit>
void ReferenceIndex::forManyTableNames(Segment& segment, std::string_view line, Hit& hit) {
  // Linear in the line however many names nest in it ('a', 'aa', 'aaa', ...): one scan finds
  // the first place of every name as written, and the whole-word test is one more scan.
  NameIndex& exact = segment.exactIndex();
  if (rule_ == WordRule::kMasm) {
    if (++segment.tableStamp == 0) {  // the stamps wrapped: forget every old line
      std::fill(segment.tableSeen.begin(), segment.tableSeen.end(), 0);
      segment.tableStamp = 1;
    }
    segment.tables->table.scan(*endings_, [&](int32_t id, std::string_view) {
      segment.tableSeen[id] = segment.tableStamp;
      return true;
    });
  }
  WholeWordTest test;
  test.searches = kSearches;  // straight to the scan
  const Tables& tables = *segment.tables;
  exact.scan(line, [&](int32_t tableId, size_t first) {
    const int32_t id = tables.tableNames[tableId];
    hitIfWhole(line, id, first, tables.names[id].size(), hit, [&] {
      return rule_ == WordRule::kPlain ? segment.wholeWord(id, line, test)
                                       : segment.tableSeen[id] == segment.tableStamp;
    });
  });
}

template <typename Hit, typename WholeElsewhere>
void ReferenceIndex::hitIfWhole(std::string_view line, int32_t id, size_t first, size_t length,
                                Hit& hit, WholeElsewhere&& wholeElsewhere) const {
  const size_t after = first + length;
  const bool endsHere = after == line.size();
  // A first exact occurrence that stands whole settles the whole-word test at once.
  const bool whole =
      ((endsHere || endsWord(line[after], rule_)) && startsWord(line, first, rule_)) ||
      wholeElsewhere();
  if (whole) hit(id, !endsHere && line[after] == ':');
}

template <typename Visit>
void ReferenceIndex::forEachReference(std::string_view line, const SymbolList& list,
                                      bool labelCheck, Visit&& visit) {
  for (Segment& segment : segments_) {
    hits_.clear();
    size_t namesFound = 0;
    forEachName(segment, line, [&](int32_t id, bool colonAfter) {
      ++namesFound;
      segment.forEachRecord(id, [&](uint32_t record) {
        const Symbol& symbol = list[record];
        if (!(labelCheck && colonAfter && symbol.isLabel) && !symbol.scoped) {
          hits_.push_back(record);
        }
      });
    });
    if (namesFound > 1) std::sort(hits_.begin(), hits_.end());
    for (uint32_t record : hits_)
      visit(list[record]);
  }
}

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REFERENCE_INDEX_H_
