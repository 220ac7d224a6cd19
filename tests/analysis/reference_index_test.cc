#include "analysis/reference_index.h"

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/is_reference.h"
#include "gtest/gtest.h"
#include "support/random_text.h"
#include "text/name_pool.h"

namespace deadsym {
namespace {

// What the index must reproduce: every record tested in turn.
std::vector<const Symbol*> simpleMatches(std::string_view line, const SymbolList& list,
                                         bool labelCheck, WordRule rule) {
  std::vector<const Symbol*> found;
  for (const Symbol& symbol : list) {
    if (isReference(line, symbol.name, labelCheck && symbol.isLabel, rule))
      found.push_back(&symbol);
  }
  return found;
}

std::string randomLine(std::mt19937& random, size_t maxLength) {
  // Few letters in both cases, so that names overlap, nest and differ only by case, and the
  // characters that decide the whole-word and label tests.
  static const char kAlphabet[] = "aAbBc:,. ]+\t\xE9>@";
  std::string text(random() % (maxLength + 1), ' ');
  for (char& c : text)
    c = kAlphabet[random() % (sizeof kAlphabet - 1)];
  return text;
}

// Both word rules. Lines hold from none to many names, so that both the searches for a few
// names and the scans for many are checked. The list grows as the locals of a procedure whose
// end is never seen do: a few records at a time, and in many small steps, where records go
// into the last segment in place, also once its table is full, and are refused there when a
// name is odd, differs from one held only in case, or has counts not yet settled.
TEST(ReferenceIndex, AgreesWithTestingEveryRecord) {
  struct Growth {
    int rounds;
    int steps;
    size_t most;        // records a step
    const char* names;  // the letters of new names; null: those of the lines, or none
  };
  const Growth growths[] = {{400, 6, 12, nullptr}, {40, 80, 3, "aAbBc"}, {40, 80, 3, "abc+"}};
  std::mt19937 random(20261212);
  for (const Growth& growth : growths) {
    for (int round = 0; round < growth.rounds; ++round) {
      const WordRule rule = round % 2 == 0 ? WordRule::kPlain : WordRule::kMasm;
      NamePool names;  // of the records
      SymbolList list;
      ReferenceIndex index;
      index.setWordRule(rule);
      std::vector<int64_t> expectedCounts;  // what countReferences() must have added per record
      for (int step = 0; step < growth.steps; ++step) {
        const size_t added = 1 + random() % growth.most;
        for (size_t a = 0; a < added; ++a) {
          Symbol symbol;
          // Reuse an earlier name now and then: records that share a name.
          const size_t r = list.size();
          symbol.name =
              names.intern((r > 0 && random() % 4 == 0) ? list[random() % r].name
                           : growth.names == nullptr    ? randomLine(random, 4)
                                                        : randomText(random, growth.names, 4));
          symbol.isLabel = random() % 2 == 0;
          list.push_back(symbol);
          expectedCounts.push_back(0);
        }
        index.update(list);
        for (int l = 0; l < 30; ++l) {
          const std::string line = randomLine(random, 30);
          const bool labelCheck = random() % 2 == 0;
          const std::vector<const Symbol*> expected = simpleMatches(line, list, labelCheck, rule);
          if (random() % 2 == 0) {
            std::vector<const Symbol*> indexed;
            index.forEachReference(line, list, labelCheck,
                                   [&](const Symbol& symbol) { indexed.push_back(&symbol); });
            ASSERT_EQ(indexed, expected) << "round " << round << " line '" << line << "'";
          } else {
            index.countReferences(line, labelCheck);
            for (size_t r = 0; r < list.size(); ++r) {
              if (std::find(expected.begin(), expected.end(), &list[r]) != expected.end())
                ++expectedCounts[r];
            }
          }
        }
        if (random() % 8 == 0 || step == growth.steps - 1) {
          index.settle(list);
          for (size_t r = 0; r < list.size(); ++r) {
            ASSERT_EQ(list[r].refCount, expectedCounts[r]) << "round " << round << " record " << r;
          }
        }
      }
    }
  }
}

// Names of one to three of 'a', 'A' and 'b' (so they nest and differ by case), in long
// lines: many names stand in each line, past the few that are searched for one by one.
TEST(ReferenceIndex, AgreesWithTestingEveryRecordOnLinesOfManyNames) {
  std::mt19937 random(1213);
  NamePool names;  // of the records
  SymbolList list;
  for (const char* stem : {"", "a", "A", "b", "aa", "aA", "ab", "Aa", "AA", "Ab", "ba"}) {
    for (const char* letter : {"a", "A", "b"}) {
      Symbol symbol;
      symbol.name = names.intern(std::string(stem) + letter);
      symbol.isLabel = list.size() % 2 == 0;
      list.push_back(symbol);
    }
  }
  static const char kAlphabet[] = "aAb ,>:]";
  for (WordRule rule : {WordRule::kPlain, WordRule::kMasm}) {
    ReferenceIndex index;
    index.setWordRule(rule);
    index.update(list);
    for (int l = 0; l < 2000; ++l) {
      std::string line(random() % 120, ' ');
      for (char& c : line)
        c = kAlphabet[random() % (sizeof kAlphabet - 1)];
      std::vector<const Symbol*> indexed;
      index.forEachReference(line, list, true,
                             [&](const Symbol& symbol) { indexed.push_back(&symbol); });
      ASSERT_EQ(indexed, simpleMatches(line, list, true, rule)) << "line '" << line << "'";
    }
  }
}

// Names longer than the short ones searched plainly, nested and in both cases, in lines that
// hold a few of them or many.
TEST(ReferenceIndex, AgreesWithTestingEveryRecordOnLongNames) {
  std::mt19937 random(33);
  NamePool names;  // of the records
  SymbolList list;
  for (size_t length = 30; length < 50; ++length) {
    for (const char* tail : {"", "b", "B:"}) {
      Symbol symbol;
      symbol.name = names.intern(std::string(length, 'a') + tail);
      symbol.isLabel = length % 2 == 0;
      list.push_back(symbol);
    }
  }
  for (WordRule rule : {WordRule::kPlain, WordRule::kMasm}) {
    ReferenceIndex index;
    index.setWordRule(rule);
    index.update(list);
    for (int l = 0; l < 2000; ++l) {
      // Runs of a's about as long as the names, now and then in upper case, each followed by
      // a byte that may end a word, declare a label or go on with the name.
      std::string line;
      for (int run = random() % 5; run > 0; --run) {
        line += std::string(25 + random() % 30, random() % 4 == 0 ? 'A' : 'a');
        line += " :,bB"[random() % 5];
      }
      std::vector<const Symbol*> indexed;
      index.forEachReference(line, list, true,
                             [&](const Symbol& symbol) { indexed.push_back(&symbol); });
      ASSERT_EQ(indexed, simpleMatches(line, list, true, rule)) << "line '" << line << "'";
    }
  }
}

// Pass 4 counts on two threads, in tables built once: an index that shares the tables of
// another counts on its own thread what the other counts on its, while both scan the same lines
// at once. The list has odd names and many segments, so every part of the tables is shared.
TEST(ReferenceIndex, SharesItsTablesWithAnIndexOnAnotherThread) {
  std::mt19937 random(1214);
  for (WordRule rule : {WordRule::kPlain, WordRule::kMasm}) {
    NamePool names;  // of the records
    SymbolList list;
    ReferenceIndex index;
    index.setWordRule(rule);
    for (const int added : {300, 60, 12, 3}) {  // each less than half the one before
      for (int a = 0; a < added; ++a) {
        Symbol symbol;
        const size_t r = list.size();
        symbol.name = names.intern((r > 0 && random() % 4 == 0) ? list[random() % r].name
                                                                : randomLine(random, 4));
        symbol.isLabel = random() % 2 == 0;
        list.push_back(symbol);
      }
      index.update(list);
    }
    ASSERT_GT(index.segmentCount(), 1U);
    std::vector<std::string> lines;
    for (int l = 0; l < 2000; ++l)  // long ones too, where each index makes its own on demand
      lines.push_back(randomLine(random, l % 10 == 0 ? 200 : 30));
    ReferenceIndex alongside(index, nullptr);
    auto countAll = [&](ReferenceIndex& counting) {
      for (size_t l = 0; l < lines.size(); ++l)
        counting.countReferences(lines[l], l % 2 == 0);
    };
    std::thread other([&] { countAll(alongside); });
    countAll(index);
    other.join();
    index.settle(list);
    alongside.settle(list);
    for (size_t r = 0; r < list.size(); ++r) {
      int64_t expected = 0;
      for (size_t l = 0; l < lines.size(); ++l) {
        if (isReference(lines[l], list[r].name, l % 2 == 0 && list[r].isLabel, rule)) expected += 2;
      }
      ASSERT_EQ(list[r].refCount, expected) << "record " << r << " '" << list[r].name << "'";
    }
  }
}

Symbol named(NamePool& names, std::string_view name) {
  Symbol symbol;
  symbol.name = names.intern(name);
  return symbol;
}

TEST(ReferenceIndex, FollowsAppendsAndStartsOverWhenCleared) {
  NamePool names;  // of the records
  SymbolList list;
  list.push_back(named(names, "alpha"));
  ReferenceIndex index;
  index.update(list);
  list.push_back(named(names, "beta"));
  index.update(list);
  int found = 0;
  index.forEachReference("mov alpha, beta", list, false, [&](const Symbol&) { ++found; });
  EXPECT_EQ(found, 2);
  index.clear();
  list.clear();
  list.push_back(named(names, "gamma"));
  index.update(list);
  found = 0;
  index.forEachReference("mov alpha, gamma", list, false, [&](const Symbol&) { ++found; });
  EXPECT_EQ(found, 1);
}

TEST(ReferenceIndex, AtMostLog2PlusOneScansWhateverTheAppends) {
  // LOCAL lists of 800, 799, ..., 1 names in a procedure whose end is never recognised, and
  // lists that grow by one, by powers of two and by rising sizes.
  const std::vector<std::vector<size_t>> growths = [] {
    std::vector<size_t> falling, ones, powers, rising;
    for (size_t n = 800; n >= 1; --n)
      falling.push_back(n);
    ones.assign(3000, 1);
    for (size_t n = 1; n <= 2048; n *= 2)
      powers.push_back(n);
    for (size_t n = 1; n <= 300; ++n)
      rising.push_back(n);
    return std::vector<std::vector<size_t>>{falling, ones, powers, rising};
  }();
  for (const auto& growth : growths) {
    // Plain names, which go into the last segment in place while it may grow, and the same with
    // now and then an odd name, which the table cannot hold and which starts a new segment.
    for (const size_t oddEvery : {size_t{0}, size_t{5}}) {
      NamePool names;  // of the records
      SymbolList list;
      ReferenceIndex index;
      for (size_t added : growth) {
        for (size_t a = 0; a < added; ++a) {
          const bool odd = oddEvery != 0 && list.size() % oddEvery == 0;
          list.push_back(named(names, (odd ? "n " : "n") + std::to_string(list.size())));
        }
        index.update(list);
        ASSERT_LE(index.segmentCount(), static_cast<size_t>(std::log2(list.size())) + 1)
            << list.size() << " records, the last " << added << " appended";
      }
    }
  }
}

}  // namespace
}  // namespace deadsym
