/*
 * Tests DepthSteps and ReadingNotes. DepthSteps values are built from opens and closes, joined
 * with then() and asked for the depth after() a starting depth. ReadingNotes entries are opened
 * with beginEntry, take includes, structures, aliases and nesting steps, and are closed by
 * endEntry with a line count and an optional FileVersion. That version is what readingOf later
 * matches on. Entries can be repeated, copied or borrowed from another ReadingNotes, and the notes
 * give up their text once they pass kReadingNotesBound.
 */
#include "analysis/reading_notes.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

// The two numbers must move any starting depth as the openings and ends do one by one, and
// so must the steps of two runs of lines put together.
TEST(DepthSteps, MoveEveryStartingDepthAsTheStepsDoOneByOne) {
  // A fixed seed keeps every round the same from run to run, so a failing round and start can be
  // reproduced.
  std::mt19937 random(7);
  // Fills opens with zero to eleven random steps and applies them to a fresh DepthSteps. The
  // vector keeps the steps so the expected depth can be simulated afterwards.
  const auto randomSteps = [&](std::vector<bool>& opens) {
    opens.resize(random() % 12);
    DepthSteps steps;
    for (size_t i = 0; i < opens.size(); ++i) {
      opens[i] = random() % 2 == 0;
      opens[i] ? steps.open() : steps.close();
    }
    return steps;
  };
  for (int round = 0; round < 500; ++round) {
    std::vector<bool> first, second;
    const DepthSteps together = randomSteps(first).then(randomSteps(second));
    // The expected depth must follow the joined run, so the second run's steps are appended to the
    // first.
    first.insert(first.end(), second.begin(), second.end());
    for (int64_t start = 0; start < 8; ++start) {
      // Each open adds one and each close takes one, but a close never goes below zero. For
      // example, from 1 the steps close, close, open give 0, 0, 1.
      int64_t depth = start;
      for (const bool open : first)
        depth = open ? depth + 1 : (depth > 0 ? depth - 1 : 0);
      ASSERT_EQ(together.after(start), depth) << "round " << round << ", from " << start;
    }
  }
}

// Turns an entry into text lines, each call as "number include word" or "number struct word", then
// each alias as "number w1|w2|w3". All calls come before all aliases, whatever order they were
// added in.
std::vector<std::string> notesOf(const ReadingNotes& notes, size_t entry) {
  std::vector<std::string> lines;
  for (size_t at = notes.firstCall(entry); at < notes.lastCall(entry); ++at) {
    const ReadingNotes::Call call = notes.call(entry, at);
    lines.push_back(std::to_string(call.number) + (call.include ? " include " : " struct ") +
                    std::string(call.word));
  }
  for (size_t at = notes.firstAlias(entry); at < notes.lastAlias(entry); ++at) {
    const ReadingNotes::Alias alias = notes.alias(entry, at);
    lines.push_back(std::to_string(alias.number) + " " + std::string(alias.word1) + "|" +
                    std::string(alias.word2) + "|" + std::string(alias.word3));
  }
  return lines;
}

TEST(ReadingNotes, EachEntryKeepsItsOwnNotesAndARepeatThoseOfItsReading) {
  // The version under which entry 1 is closed, so that readingOf can find that entry.
  const FileVersion inc{{1, 7}, 100, 5, 5};
  ReadingNotes notes;
  notes.beginEntry(0);
  notes.addInclude(1, "inc.inc");
  notes.openStructure();
  // Entry 0 spans 3 lines and is closed with no version.
  notes.endEntry(3, std::nullopt);
  notes.beginEntry(1);
  notes.addAlias(2, "A", "EQU", "<DWORD>");
  notes.addStructure(4, "POINT");
  // Empty alias words stay as empty fields and print as "9 |=|".
  notes.addAlias(9, "", "=", "");
  notes.closeStructure();
  notes.closeStructure();
  notes.endEntry(12, inc);

  // Entry 0 notes only its include; the opening adds no line of its own.
  EXPECT_EQ(notesOf(notes, 0), std::vector<std::string>{"1 include inc.inc"});
  // The structure at 4 is listed before the alias at 2 because calls come first.
  EXPECT_EQ(notesOf(notes, 1),
            (std::vector<std::string>{"4 struct POINT", "2 A|EQU|<DWORD>", "9 |=|"}));
  // This version differs from inc only in its third field, and no entry answers to it.
  EXPECT_FALSE(notes.readingOf(FileVersion{{1, 7}, 100, 6, 5}).has_value());
  ASSERT_EQ(notes.readingOf(inc), std::optional<size_t>(1));
  // Entry 2 replays entry 1, with the same notes and the same line count.
  notes.repeatEntry(2, 1);
  EXPECT_EQ(notesOf(notes, 2), notesOf(notes, 1));
  EXPECT_EQ(notes.lines(2), 12);
  // An entry that was never begun reads as empty.
  EXPECT_TRUE(notesOf(notes, 99).empty());
  // An opening, then two ends, and the repeat's two ends: depth 5 becomes 2, and 1 becomes 0.
  EXPECT_EQ(notes.depth().after(5), 2);
  // From 1, the steps give 2, then 1, then 0, and the repeat's two ends stay at 0 because depth
  // never goes below zero.
  EXPECT_EQ(notes.depth().after(1), 0);
}

// A program's notes borrow a header's from the notes shared across programs: they read alike
// (a repeat of the borrowed entry too), and the shared notes refuse a reading that would make
// them give up what was borrowed.
TEST(ReadingNotes, ABorrowedEntryReadsAsACopyAndTheLenderKeepsIt) {
  const FileVersion inc{{1, 7}, 100, 5, 5};
  ReadingNotes shared;
  shared.beginEntry(0);
  shared.addAlias(2, "A", "EQU", "<DWORD>");
  shared.addInclude(3, "more.inc");
  shared.openStructure();
  shared.endEntry(12, inc);
  ReadingNotes copied, borrowed;
  // Both notes get the same entry 0, so only the way entry 1 is made differs between them.
  for (ReadingNotes* notes : {&copied, &borrowed}) {
    notes->beginEntry(0);
    notes->addAlias(1, "B", "TYPEDEF", "PTR");
    notes->endEntry(4, std::nullopt);
  }
  copied.copyEntry(1, shared, 0, inc);
  borrowed.borrowEntry(1, shared, 0, inc);
  for (size_t entry : {0, 1})
    EXPECT_EQ(notesOf(borrowed, entry), notesOf(copied, entry));
  // holder names the notes that keep an entry's text. The borrowed entry is kept by shared, and
  // the program's own entry by itself.
  EXPECT_EQ(&borrowed.holder(1), &shared);
  EXPECT_EQ(&borrowed.holder(0), &borrowed);
  EXPECT_EQ(borrowed.lines(1), 12);
  ASSERT_EQ(borrowed.readingOf(inc), std::optional<size_t>(1));
  borrowed.repeatEntry(2, 1);
  EXPECT_EQ(notesOf(borrowed, 2), notesOf(shared, 0));
  // The borrowed entry's one opening plus its repeat's one opening take depth 0 to 2.
  EXPECT_EQ(borrowed.depth().after(0), 2);

  ReadingNotes large;
  large.beginEntry(0);
  const std::string name(1000, 'N');
  // Adds 1000-character alias names while the total stays under three quarters of
  // kReadingNotesBound, so large is not full but is too big to fit twice.
  for (size_t k = 0; (k + 1) * name.size() < kReadingNotesBound * 3 / 4; ++k)
    large.addAlias(static_cast<int64_t>(k + 1), name, "EQU", "<DWORD>");
  large.endEntry(1, std::nullopt);
  ASSERT_FALSE(large.full());
  // Before the copy, shared still has room for all of large's entry 0.
  EXPECT_TRUE(shared.holds(large, 0));
  shared.copyEntry(1, large, 0, FileVersion{{1, 8}, 1, 1, 1});
  // After taking one copy of that entry, shared no longer has room for another, and it is not full
  // either.
  EXPECT_FALSE(shared.holds(large, 0));
  EXPECT_FALSE(shared.full());
}

TEST(ReadingNotes, GiveUpPastTheirBound) {
  ReadingNotes notes;
  const FileVersion version{{1, 2}, 3, 4, 5};
  notes.beginEntry(0);
  const std::string name(1000, 'N');
  // Keeps adding until the names, 1000 characters each, pass kReadingNotesBound.
  for (size_t k = 0; k * name.size() <= kReadingNotesBound; ++k)
    notes.addAlias(static_cast<int64_t>(k + 1), name, "EQU", "<DWORD>");
  notes.endEntry(1, version);
  EXPECT_TRUE(notes.full());
  // Once full, the entry's aliases read as an empty range.
  EXPECT_EQ(notes.firstAlias(0), notes.lastAlias(0));
  // Full notes answer no reading, even for the version they were closed under.
  EXPECT_FALSE(notes.readingOf(version).has_value());
}

}  // namespace
}  // namespace deadsym
