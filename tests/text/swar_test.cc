#include "text/swar.h"

#include <cstring>

#include "gtest/gtest.h"
#include "text/match.h"

namespace deadsym {
namespace {

// Every byte value, in every place of the word, among neighbours that sit at the edges of the
// letter ranges, where a carry or a borrow between bytes would show.
TEST(Swar, UpperLettersFoldsLettersAloneInEveryPlace) {
  const unsigned char neighbours[] = {0x00, '`', 'a',  'z',  '{',  '@', 'A',
                                      'Z',  '[', 0x7F, 0x80, 0xE1, 0xFF};
  for (unsigned char around : neighbours) {
    for (int place = 0; place < 8; ++place) {
      for (int value = 0; value < 256; ++value) {
        char bytes[8];
        std::memset(bytes, around, sizeof bytes);
        bytes[place] = static_cast<char>(value);
        const uint64_t folded = swar::upperLetters(swar::load(bytes));
        char expected[8];
        for (int k = 0; k < 8; ++k)
          expected[k] = upperAscii(bytes[k]);
        ASSERT_EQ(folded, swar::load(expected))
            << "byte " << value << " at " << place << " among " << int{around};
      }
    }
  }
}

}  // namespace
}  // namespace deadsym
