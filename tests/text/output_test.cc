/*
 * Checks that Output::print appends to the given string, filling %s from std::string, string_view
 * and C strings and %d from a 64-bit integer, and copies argument text as it is.
 */
#include "text/output.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

TEST(Output, FillsStringsAndNumbersIntoAConstantFormat) {
  std::string text;
  Output out(&text);
  out.print("\n FILE: %s LINE: %d %s: %s.", std::string("a.asm"), int64_t{-42}, "Label",
            std::string_view("skip"));
  out.print(" - plain");
  EXPECT_EQ(text, "\n FILE: a.asm LINE: -42 Label: skip. - plain");
}

TEST(Output, ArgumentTextIsNeverAFormat) {
  std::string text;
  Output out(&text);
  out.print("[%s]", "%s%d%n");
  EXPECT_EQ(text, "[%s%d%n]");
}

}  // namespace
}  // namespace deadsym
