#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace deadsym {
namespace {

// Columns count UTF-16 units: two for a character past U+FFFF, one for each byte that is not
// valid UTF-8.
TEST(Positions, ColumnsInUtf16Units) {
  struct Case {
    std::string_view line;
    size_t offset;
    int64_t column;
  };
  const Case cases[] = {
      {"mov eax, x", 4, 4},
      {"mov eax, x", 99, 10},
      {"\xC3\xA9x", 2, 1},           // é is one unit
      {"\xE2\x82\xAC x", 3, 1},      // € is one unit
      {"\xF0\x9F\x98\x80 x", 4, 2},  // an emoji is two
      {"\xFF\xFE x", 2, 2},          // bytes that are no UTF-8
      {"\xC3(x", 1, 1},              // a sequence cut short
      {"\xED\xA0\x80x", 3, 3},       // an encoded surrogate is no UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16Column(c.line, c.offset), c.column) << c.line;
    EXPECT_EQ(byteOffset(c.line, c.column), std::min(c.offset, c.line.size())) << c.line;
  }
  // A column inside a character's two units gives its start; one past the end, the end.
  EXPECT_EQ(byteOffset("\xF0\x9F\x98\x80 x", 1), 0u);
  EXPECT_EQ(byteOffset("ab", 7), 2u);
}

TEST(Positions, LinesEndAsTheProtocolReadsThem) {
  const std::vector<std::string_view> lines = splitLines("a\nb\r\nc\rd\n");
  EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c", "d", ""}));
  EXPECT_EQ(splitLines(""), std::vector<std::string_view>{""});
}

}  // namespace
}  // namespace deadsym
