/*
 * Checks exitStatusFor: on Windows results pass through unchanged; elsewhere -1 and kOutputFailed
 * give 255, -2 gives 254, and counts above 253 cap at 253, so no nonzero result becomes 0.
 */
#include "driver/exit_status.h"

#include "gtest/gtest.h"

namespace deadsym {
namespace {

TEST(ExitStatus, EightBitStatusNeverReadsAsClean) {
#ifdef _WIN32
  EXPECT_EQ(exitStatusFor(-1), -1);
  EXPECT_EQ(exitStatusFor(-2), -2);
  EXPECT_EQ(exitStatusFor(kOutputFailed), -3);
  EXPECT_EQ(exitStatusFor(256), 256);
#else
  const struct {
    int64_t result;
    int status;
  } cases[] = {{-1, 255},  {-2, 254},  {kOutputFailed, 255}, {0, 0},          {5, 5},
               {253, 253}, {254, 253}, {256, 253},           {1LL << 40, 253}};
  for (const auto& c : cases)
    EXPECT_EQ(exitStatusFor(c.result), c.status) << c.result;
#endif
}

}  // namespace
}  // namespace deadsym
