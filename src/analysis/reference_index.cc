#include "analysis/reference_index.h"

#include <bit>
#include <unordered_map>

#include "text/hash.h"
#include "text/prefetch.h"

namespace deadsym {

ReferenceIndex::ReferenceIndex(const ReferenceIndex& other, WordEndings* endings)
    : rule_(other.rule_),
      ownEndings_(endings != nullptr ? WordEndings() : *other.endings_),
      endings_(endings != nullptr ? endings : &ownEndings_) {
  for (const Segment& segment : other.segments_)
    segments_.push_back(segment.sharingTables());
}

void ReferenceIndex::update(const SymbolList& list) {
  const size_t indexed = segments_.empty() ? 0 : segments_.back().end;
  if (indexed == list.size()) return;
  // A list that grows a few records at a time while lines are looked up in it (the locals of
  // a procedure whose end is never seen, thousands of them) would otherwise build a segment
  // again for every few records, and keep a handful of segments for each line to be scanned
  // in. In place, a record costs about one insertion into the table.
  //
  // Only while it stays less than half the size of the segment before it, as the merges below
  // leave each segment: so that there are never more than log2(n) + 1 segments.
  bool full = false;
  if (!segments_.empty()) {
    Segment& last = segments_.back();
    const Segment* previous = segments_.size() > 1 ? &segments_[segments_.size() - 2] : nullptr;
    const size_t before = previous != nullptr ? previous->end - previous->begin : SIZE_MAX;
    full = 2 * (list.size() - last.begin) >= before;
    if (!full) {
      const Segment::Append append = last.append(list, list.size(), rule_, *endings_);
      if (append == Segment::Append::kDone) return;
      full = append == Segment::Append::kFull;
    }
  }
  // The new records take along every segment at the end that is not more than twice as large
  // as what is gathered so far. Afterwards each segment is more than twice the size of the one
  // after it, so there are at most log2(n) + 1 of them, whatever sizes the appends come in;
  // and a record is rebuilt into a segment at least half as large again each time it moves,
  // so indexing costs O(n log n) in all.
  //
  // A last segment whose table has no room left for them is taken along whatever its size. The
  // new table has room for about as many names again (see WordTable::hasRoom()), so a list
  // that keeps growing in place is built again about each time it doubles: O(n) in all.
  size_t begin = indexed;
  while (!segments_.empty() &&
         (full || segments_.back().end - segments_.back().begin <= 2 * (list.size() - begin))) {
    full = false;
    segments_.back().settle(list);  // its counts are kept by name, and the names change
    begin = segments_.back().begin;
    segments_.pop_back();
  }
  segments_.emplace_back();
  segments_.back().build(list, begin, list.size(), rule_);
  endings_->include(segments_.back().tables->table);
}

void ReferenceIndex::countReferences(std::string_view line, bool labelCheck, ReferenceTape* tape) {
  for (Segment& segment : segments_) {
    forEachName(segment, line, [&](int32_t id, bool colonAfter) {
      int64_t& count = (labelCheck && colonAfter ? segment.pendingProcs : segment.pendingAll)[id];
      ++count;
      segment.pending = true;
      if (tape != nullptr) tape->note(&count);
    });
  }
}

void ReferenceIndex::settle(const SymbolList& list) {
  for (Segment& segment : segments_)
    segment.settle(list);
}

void ReferenceIndex::Segment::settle(const SymbolList& list) {
  if (!pending) return;
  for (size_t id = 0; id < pendingAll.size(); ++id) {
    if (pendingAll[id] == 0 && pendingProcs[id] == 0) continue;
    forEachRecord(static_cast<int32_t>(id), [&](uint32_t r) {
      const Symbol& symbol = list[r];
      if (symbol.scoped) return;  // counted by its own procedure's lines alone
      int64_t all = pendingAll[id];
      int64_t procs = pendingProcs[id];
      if (!countedBeforeAll.empty()) {
        all -= countedBeforeAll[r - begin];
        procs -= countedBeforeProcs[r - begin];
      }
      symbol.refCount += all + (symbol.isLabel ? 0 : procs);
    });
    pendingAll[id] = 0;
    pendingProcs[id] = 0;
  }
  pending = false;
  countedBeforeAll.clear();
  countedBeforeProcs.clear();
}

NameIndex& ReferenceIndex::Segment::exactIndex() {
  if (exact == nullptr) {
    std::vector<std::string_view> written;
    for (int32_t id : tables->tableNames)
      written.push_back(tables->names[id]);
    exact = std::make_unique<NameIndex>();
    exact->build(written);
    tableSeen.assign(tables->names.size(), 0);
    tableStamp = 0;
  }
  return *exact;
}

bool ReferenceIndex::Segment::wholeWord(int32_t id, std::string_view line, WholeWordTest& test) {
  // A few short names are tested with a search each: that is cheap, and common, since a name
  // in brackets ('[hMemory]') or at the start of a longer one ('L1' in 'L10:') needs it. A
  // search costs up to the line's length times the name's, though, and a line can hold a great
  // many names that nest ('a', 'aa', 'aaa', ...). Past the few, one scan of the line through an
  // index of the names in upper case marks every name that stands as a whole word, in time
  // linear in the line; that index is made the first time a line needs it.
  const std::vector<std::string_view>& names = tables->names;
  if (!test.lineScanned && test.searches < kSearches && names[id].size() <= kSearchedNameLength) {
    ++test.searches;
    return containsWord(line, names[id]);
  }
  if (folded == nullptr) {
    // Names that differ only in case share one upper-case name.
    std::unordered_map<std::string, int32_t> idOf;
    std::vector<std::string> upper;
    foldedOf.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      std::string name(names[i]);
      for (char& c : name)
        c = upperAscii(c);
      auto [it, added] = idOf.emplace(name, static_cast<int32_t>(upper.size()));
      if (added) upper.push_back(std::move(name));
      foldedOf[i] = it->second;
    }
    folded = std::make_unique<NameIndex>();
    folded->build(std::vector<std::string_view>(upper.begin(), upper.end()));
    wholeWordSeen.assign(upper.size(), 0);
  }
  if (!test.lineScanned) {
    test.lineScanned = true;
    if (++wholeWordStamp == 0) {  // the stamps wrapped: forget every old line
      std::fill(wholeWordSeen.begin(), wholeWordSeen.end(), 0);
      wholeWordStamp = 1;
    }
    folded->scanWholeWords(line, [&](int32_t name) { wholeWordSeen[name] = wholeWordStamp; });
  }
  return wholeWordSeen[foldedOf[id]] == wholeWordStamp;
}

void ReferenceIndex::Segment::build(const SymbolList& list, size_t first, size_t last,
                                    WordRule rule) {
  begin = first;
  end = last;
  tables = std::make_shared<Tables>();
  std::vector<std::string_view>& names = tables->names;
  std::vector<uint32_t>& firstRecord = tables->firstRecord;
  std::vector<uint32_t>& lastRecord = tables->lastRecord;
  std::vector<uint32_t>& nextRecord = tables->nextRecord;
  // Records that share a name share one entry of the index. They are grouped through a flat
  // table of name ids: the list of globals is built into a segment of 100,000 records at once,
  // and a node-based map costs an allocation a record.
  //
  // The records, their names and the slots lie apart in memory: each is asked for a few
  // places ahead of its use, so that the waits for it overlap.
  constexpr size_t kAhead = 8;
  std::vector<int32_t> slots(std::bit_ceil(2 * (end - begin)), -1);
  const size_t mask = slots.size() - 1;
  // nameOf[k] first holds the home slot of record begin + k, then the id of its name.
  std::vector<uint32_t> nameOf(end - begin);
  for (size_t r = begin; r < end; ++r) {
    if (r + 2 * kAhead < end) prefetch(&list[r + 2 * kAhead]);
    if (r + kAhead < end) prefetch(list[r + kAhead].name.data());
    nameOf[r - begin] = static_cast<uint32_t>(hashBytes(list[r].name) & mask);
  }
  for (size_t r = begin; r < end; ++r) {
    if (r + kAhead < end) prefetch(&slots[nameOf[r + kAhead - begin]]);
    const std::string_view name = list[r].name;
    size_t at = nameOf[r - begin];
    while (slots[at] >= 0 && names[slots[at]] != name)
      at = (at + 1) & mask;
    if (slots[at] < 0) {
      slots[at] = static_cast<int32_t>(names.size());
      names.push_back(name);
    }
    nameOf[r - begin] = static_cast<uint32_t>(slots[at]);
  }
  firstRecord.assign(names.size(), Tables::kNoRecord);
  lastRecord.assign(names.size(), Tables::kNoRecord);
  nextRecord.assign(end - begin, Tables::kNoRecord);
  for (size_t r = begin; r < end; ++r) {
    const uint32_t id = nameOf[r - begin];
    (firstRecord[id] == Tables::kNoRecord ? firstRecord[id] : nextRecord[lastRecord[id] - begin]) =
        static_cast<uint32_t>(r);
    lastRecord[id] = static_cast<uint32_t>(r);
  }
  std::vector<std::string_view> tableWords;
  std::vector<std::string_view> indexWords;
  for (size_t id = 0; id < names.size(); ++id) {
    const bool inTable = WordTable::holds(names[id], rule);
    (inTable ? tableWords : indexWords).push_back(names[id]);
    (inTable ? tables->tableNames : tables->indexNames).push_back(static_cast<int32_t>(id));
  }
  tables->table.build(tableWords, tables->tableNames, rule);
  index.build(indexWords);
  pendingAll.assign(names.size(), 0);
  pendingProcs.assign(names.size(), 0);
  pending = false;
  countedBeforeAll.clear();
  countedBeforeProcs.clear();
  folded.reset();
  exact.reset();
}

ReferenceIndex::Segment ReferenceIndex::Segment::sharingTables() const {
  Segment segment;
  segment.begin = begin;
  segment.end = end;
  segment.tables = tables;
  segment.index = index;
  segment.pendingAll.assign(pendingAll.size(), 0);
  segment.pendingProcs.assign(pendingProcs.size(), 0);
  return segment;
}

ReferenceIndex::Segment::Append ReferenceIndex::Segment::append(const SymbolList& list, size_t last,
                                                                WordRule rule,
                                                                WordEndings& endings) {
  // A few records at a time, as LOCAL lines declare them: their new names are compared with
  // each other one by one. More at once are built into a segment of their own.
  constexpr size_t kMostRecords = 64;
  if (exact != nullptr || folded != nullptr || last - end > kMostRecords ||
      tables.use_count() > 1) {
    return Append::kRefused;
  }
  std::vector<std::string_view>& names = tables->names;
  WordTable& table = tables->table;
  // First whether all of them can go in, so that nothing changes unless they do.
  int32_t held[kMostRecords];  // the id of each one's name in the segment, or -1
  size_t newNames = 0;
  for (size_t r = end; r < last; ++r) {
    const std::string_view name = list[r].name;
    if (!WordTable::holds(name, rule)) return Append::kRefused;
    bool foldHeld = false;
    const int32_t id = table.find(name, foldHeld);
    held[r - end] = id;
    if (id >= 0) continue;
    if (foldHeld) return Append::kRefused;  // its fold would need another block
    bool again = false;
    for (size_t before = end; before < r && !again; ++before) {
      const std::string_view other = list[before].name;
      if (other == name) {
        again = true;
      } else if (equalsIgnoreCase(other, name)) {
        return Append::kRefused;
      }
    }
    if (!again) ++newNames;
  }
  if (!table.hasRoom(newNames)) return Append::kFull;
  for (size_t r = end; r < last; ++r) {
    const std::string_view name = list[r].name;
    int32_t id = held[r - end];
    if (id < 0) {  // a name met again in these records is in the table by now
      bool foldHeld = false;
      id = table.find(name, foldHeld);
    }
    const auto record = static_cast<uint32_t>(r);
    if (id < 0) {
      id = static_cast<int32_t>(names.size());
      names.push_back(name);
      tables->tableNames.push_back(id);
      pendingAll.push_back(0);
      pendingProcs.push_back(0);
      tables->firstRecord.push_back(record);
      tables->lastRecord.push_back(record);
      table.add(name, id);
      endings.includeName(name);
    } else {
      tables->nextRecord[tables->lastRecord[id] - begin] = record;
      tables->lastRecord[id] = record;
    }
    tables->nextRecord.push_back(Tables::kNoRecord);
    // The counts its name has now were counted before it was declared: settle() leaves them out
    // for it. Kept only once some record needs it, so a segment that takes none costs nothing.
    const int64_t all = pendingAll[id];
    const int64_t procs = pendingProcs[id];
    if (countedBeforeAll.empty() && all == 0 && procs == 0) continue;
    countedBeforeAll.resize(r + 1 - begin, 0);
    countedBeforeProcs.resize(r + 1 - begin, 0);
    countedBeforeAll[r - begin] = all;
    countedBeforeProcs[r - begin] = procs;
  }
  end = last;
  return Append::kDone;
}

}  // namespace deadsym
