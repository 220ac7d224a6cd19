#include "analysis/name_index.h"

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/plain_match.h"
#include "support/random_text.h"

namespace deadsym {
namespace {

// `count` distinct random names of at most `maxLength` characters, in sorted order.
std::vector<std::string> distinctNames(std::mt19937& random, const std::string& alphabet,
                                       size_t count, size_t maxLength) {
  std::set<std::string> unique;
  while (unique.size() < count)
    unique.insert(randomText(random, alphabet, maxLength));
  return {unique.begin(), unique.end()};
}

void buildIndex(NameIndex& index, const std::vector<std::string>& names) {
  index.build(std::vector<std::string_view>(names.begin(), names.end()));
}

// Small and large sets of names over few letters, so that names nest and share prefixes; each
// scan against a search for every name.
TEST(NameIndex, ScansFindWhatSearchingEveryNameFinds) {
  std::mt19937 random(20261213);
  const std::string alphabet = "abcAB_1 ,]";
  for (int round = 0; round < 60; ++round) {
    const size_t count = round % 2 == 0 ? 5 + random() % 40 : 64 + random() % 400;
    const std::vector<std::string> names = distinctNames(random, alphabet.substr(0, 7), count, 6);
    NameIndex index;
    buildIndex(index, names);
    for (int t = 0; t < 40; ++t) {
      const std::string text = randomText(random, alphabet, 60);
      std::map<int32_t, size_t> found;
      index.scan(text, [&](int32_t id, size_t first) { found.emplace(id, first); });
      std::map<int32_t, size_t> expected;
      for (size_t id = 0; id < names.size(); ++id) {
        const size_t at = text.find(names[id]);
        if (at != std::string::npos) expected.emplace(static_cast<int32_t>(id), at);
      }
      ASSERT_EQ(found, expected) << "round " << round << " text '" << text << "'";
    }
  }
}

TEST(NameIndex, WholeWordScansAgreeWithThePlainRule) {
  std::mt19937 random(7);
  const std::string alphabet = "ABC_1 ,.-]";
  for (int round = 0; round < 40; ++round) {
    const size_t count = round % 2 == 0 ? 3 + random() % 30 : 64 + random() % 300;
    const std::vector<std::string> names = distinctNames(random, alphabet.substr(0, 5), count, 5);
    NameIndex index;
    buildIndex(index, names);
    for (int t = 0; t < 40; ++t) {
      // Lower case too: the whole-word scan ignores the case of the text.
      std::string text = randomText(random, alphabet + "abc", 60);
      std::vector<bool> found(names.size(), false);
      index.scanWholeWords(text, [&](int32_t id) { found[id] = true; });
      for (size_t id = 0; id < names.size(); ++id) {
        ASSERT_EQ(found[id], plainContainsWord(text, names[id]))
            << "name '" << names[id] << "' text '" << text << "'";
      }
    }
  }
}

}  // namespace
}  // namespace deadsym
