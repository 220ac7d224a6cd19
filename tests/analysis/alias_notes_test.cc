#include "analysis/alias_notes.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

// The two numbers must move any starting depth as the openings and ends do one by one.
TEST(DepthSteps, MoveEveryStartingDepthAsTheStepsDoOneByOne) {
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::vector<bool> opens(random() % 12);
    for (size_t i = 0; i < opens.size(); ++i)
      opens[i] = random() % 2 == 0;
    DepthSteps steps;
    for (const bool open : opens)
      open ? steps.open() : steps.close();
    for (int64_t start = 0; start < 8; ++start) {
      int64_t depth = start;
      for (const bool open : opens)
        depth = open ? depth + 1 : (depth > 0 ? depth - 1 : 0);
      ASSERT_EQ(steps.after(start), depth) << "round " << round << ", from " << start;
    }
  }
}

std::vector<std::string> notedLines(const AliasNotes& notes, size_t entry) {
  std::vector<std::string> lines;
  for (size_t at = notes.first(entry); at < notes.last(entry); ++at) {
    const AliasNotes::Line line = notes.line(at);
    lines.push_back(std::to_string(line.number) + ":" + std::string(line.word1) + "|" +
                    std::string(line.word2) + "|" + std::string(line.word3));
  }
  return lines;
}

// Entries 1 to 4 are readings of the file entry 0 is (an include every module names); each
// must give back its own lines, whether they came out the same, shorter, longer or other.
TEST(AliasNotes, EveryEntryGivesBackItsOwnLinesWhenReadingsOfAFileDiffer) {
  using Lines = std::vector<std::vector<std::string>>;  // per line: word1, word2, word3
  const FileIdentity inc{1, 7};
  const Lines full = {{"A", "EQU", "<DWORD>"}, {"", "=", ""}, {"LongerName", "typedef", "PTR"}};
  const std::vector<Lines> entries = {
      full, full, {full[0], full[1]}, full, {full[0], {"B", "EQU", "<DWORD>"}, full[2]}, {}};
  AliasNotes notes;
  std::vector<std::vector<std::string>> expected;
  for (size_t entry = 0; entry < entries.size(); ++entry) {
    notes.beginEntry(entry, entry + 1 < entries.size() ? std::optional(inc) : std::nullopt);
    expected.emplace_back();
    for (size_t k = 0; k < entries[entry].size(); ++k) {
      const std::vector<std::string>& words = entries[entry][k];
      notes.add(static_cast<int64_t>(k + 1), words[0], words[1], words[2]);
      expected.back().push_back(std::to_string(k + 1) + ":" + words[0] + "|" + words[1] + "|" +
                                words[2]);
    }
    notes.endEntry();
  }
  for (size_t entry = 0; entry < entries.size(); ++entry)
    EXPECT_EQ(notedLines(notes, entry), expected[entry]) << "entry " << entry;
  EXPECT_EQ(notes.first(1), notes.first(0));  // the same reading is kept once
  EXPECT_TRUE(notedLines(notes, 99).empty());
}

}  // namespace
}  // namespace deadsym
