/*
 * Tests WordTable against whole-word rules written out plainly. Each table is built from names it
 * can hold, sometimes takes the rest through add() while it has room, and is checked by find(). It
 * then scans lines through WordEndings prepared for each line, and every name found must be held
 * and stand whole under plainContainsWord or plainMasmWord.
 */
#include "analysis/word_table.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/plain_match.h"
#include "support/random_text.h"

namespace deadsym {
namespace {

// The MASM rule written out: an occurrence in any case with no name character before it and
// the end of the line, a delimiter, ']', ')' or '>' after it.
bool plainMasmWord(const std::string& line, const std::string& name) {
  // Folds with upperAscii only, so other bytes compare as they are.
  auto upper = [](std::string text) {
    for (char& c : text)
      c = upperAscii(c);
    return text;
  };
  const std::string text = upper(line);
  const std::string word = upper(name);
  const std::string nameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@$?";
  const std::string enders = " ,.[\t\r\n\f-+*/])>";
  // Tries every occurrence, stepping by one so that overlapping occurrences are checked too.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    // For example, in "xA" the name "A" does not start whole, because 'X' is a name character.
    const bool startsWhole = at == 0 || nameChars.find(text[at - 1]) == std::string::npos;
    // For example, "A]" ends whole, but "A:" does not, because ':' is not an ender.
    const bool endsWhole = after == text.size() || enders.find(text[after]) != std::string::npos;
    if (startsWhole && endsWhole) return true;
  }
  return false;
}

// Names that nest and differ in case only, small and large sets, both rules; each scan against
// the rule written out for every name the table holds. Half the tables are built with half
// the names, and take the others in, while they have room, through add().
TEST(WordTable, ScansFindTheNamesThatStandWhole) {
  std::mt19937 random(1213);
  const std::string nameAlphabet = "aAbB_1@,.]";
  const std::string lineAlphabet = nameAlphabet + " >)-";
  for (WordRule rule : {WordRule::kPlain, WordRule::kMasm}) {
    for (int round = 0; round < 60; ++round) {
      // Even rounds use 3 to 32 names and odd rounds 64 to 463, giving both small and large
      // tables.
      const size_t count = round % 2 == 0 ? 3 + random() % 30 : 64 + random() % 400;
      std::set<std::string> unique;
      while (unique.size() < count) {
        std::string name = randomText(random, nameAlphabet, 6);
        // Only names the table can hold under the rule are kept, which is why holds filters them
        // first.
        if (WordTable::holds(name, rule)) unique.insert(name);
      }
      const std::vector<std::string> names(unique.begin(), unique.end());
      WordTable table;
      std::vector<int32_t> ids(names.size());
      for (size_t id = 0; id < ids.size(); ++id)
        ids[id] = static_cast<int32_t>(id);
      // Rounds 2 and 3 of every four build the table with half the names and add the rest.
      const bool adds = round % 4 >= 2;
      const size_t built = adds ? names.size() / 2 : names.size();
      table.build(std::vector<std::string_view>(names.begin(), names.begin() + built),
                  std::vector<int32_t>(ids.begin(), ids.begin() + built), rule);
      std::vector<bool> held(names.size(), false);
      std::fill(held.begin(), held.begin() + built, true);
      for (size_t id = built; id < names.size(); ++id) {
        bool foldHeld = false;
        // A name not yet added is not found. It is added only when find sets no foldHeld and there
        // is room for one more name.
        ASSERT_EQ(table.find(names[id], foldHeld), -1);
        if (!foldHeld && table.hasRoom(1)) {
          table.add(names[id], ids[id]);
          held[id] = true;
        }
      }
      for (size_t id = 0; id < names.size(); ++id) {
        bool foldHeld = false;
        // find returns the id of a held name and -1 for any other name.
        ASSERT_EQ(table.find(names[id], foldHeld), held[id] ? ids[id] : -1) << names[id];
      }
      for (int t = 0; t < 40; ++t) {
        const std::string line = randomText(random, lineAlphabet, 60);
        std::vector<int> found(names.size(), 0);
        WordEndings endings;
        endings.include(table);
        // The endings are prepared from this line, under the rule, for the names of this table.
        endings.prepare(line, rule);
        table.scan(endings, [&](int32_t id, std::string_view name) {
          EXPECT_EQ(name, names[id]);
          ++found[id];
          return true;
        });
        for (size_t id = 0; id < names.size(); ++id) {
          const bool whole = rule == WordRule::kPlain ? plainContainsWord(line, names[id])
                                                      : plainMasmWord(line, names[id]);
          // A name must be found exactly when it is held and stands whole in the line.
          ASSERT_EQ(found[id] > 0, held[id] && whole)
              << "name '" << names[id] << "' line '" << line << "'";
        }
      }
    }
  }
}

// Under the plain rule ':' and ']' may appear in a name but ',' may not, while under the MASM rule
// '?', '@' and '$' may but ':' may not. The empty name is refused under both rules.
TEST(WordTable, HoldsNamesThatCanStandWholeByTheRule) {
  EXPECT_TRUE(WordTable::holds("lpBuffer_1", WordRule::kPlain));
  EXPECT_TRUE(WordTable::holds("a:b]", WordRule::kPlain));
  EXPECT_FALSE(WordTable::holds("a,b", WordRule::kPlain));
  EXPECT_FALSE(WordTable::holds("", WordRule::kPlain));
  EXPECT_TRUE(WordTable::holds("?x@1$", WordRule::kMasm));
  EXPECT_FALSE(WordTable::holds("a:b", WordRule::kMasm));
  EXPECT_FALSE(WordTable::holds("", WordRule::kMasm));
}

}  // namespace
}  // namespace deadsym
