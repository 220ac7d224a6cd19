#include "analysis/alias_notes.h"

#include <random>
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

TEST(AliasNotes, GiveBackEachLineAsNoted) {
  AliasNotes notes;
  notes.add(0, 3, "A", "EQU", "<DWORD>");
  notes.add(2, 9, "", "=", "");
  notes.add(2, 10, "LongerName", "typedef", "PTR");
  ASSERT_EQ(notes.size(), 3u);
  const AliasNotes::Line last = notes.line(2);
  EXPECT_EQ(last.entry, 2u);
  EXPECT_EQ(last.number, 10);
  EXPECT_EQ(last.word1, "LongerName");
  EXPECT_EQ(last.word2, "typedef");
  EXPECT_EQ(last.word3, "PTR");
  EXPECT_EQ(notes.line(0).word3, "<DWORD>");
  EXPECT_EQ(notes.line(1).word2, "=");
  EXPECT_TRUE(notes.line(1).word1.empty());
}

}  // namespace
}  // namespace deadsym
