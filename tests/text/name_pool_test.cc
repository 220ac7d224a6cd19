#include "text/name_pool.h"

#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

// Texts interned while the pool's table grows many times over: each is copied once, the same
// text always gives the same copy, and every copy made stays where it was.
TEST(NamePool, InternsEachTextOnceAsItGrows) {
  NamePool pool;
  std::vector<std::string> texts = {"", "a", std::string(70'000, 'x')};
  for (int k = 0; k < 20'000; ++k)
    texts.push_back("file_" + std::to_string(k) + ".asm");
  std::vector<std::string_view> first;
  first.reserve(texts.size());
  for (const std::string& text : texts)
    first.push_back(pool.intern(text));
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string_view again = pool.intern(std::string(texts[k]));
    ASSERT_EQ(again.data(), first[k].data()) << texts[k];
    ASSERT_EQ(again, texts[k]);
    ASSERT_EQ(again.data()[again.size()], '\0');
  }
  // keep() copies every time, interned or not.
  EXPECT_NE(pool.keep("a").data(), pool.intern("a").data());
}

}  // namespace
}  // namespace deadsym
