#include "text/datatypes.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

TEST(Datatypes, BuiltinNamesInAnyCase) {
  const DatatypeTable empty;
  for (const char* word : {"DWORD", "dword", "Dw", "DB", "dq", "byte", "Word", "qWord"}) {
    EXPECT_TRUE(isDatatype(empty, word)) << word;
  }
  for (const char* word : {"SDWORD", "REAL4", "TBYTE", "dt", "", "DWORDS"}) {
    EXPECT_FALSE(isDatatype(empty, word)) << word;
  }
}

TEST(Datatypes, TableNamesWithCaseCounting) {
  DatatypeTable table;
  table.append("Point");
  table.append("Point");
  EXPECT_TRUE(isDatatype(table, "Point"));
  EXPECT_FALSE(isDatatype(table, "POINT"));
  EXPECT_FALSE(isDatatype(table, ""));
  table.append("");
  EXPECT_TRUE(isDatatype(table, ""));
}

// Thousands of names, as large include files define, long ones among them: every name is found
// after the table grew, and names one byte or one case away are not.
TEST(Datatypes, ManyNamesOfAnyLength) {
  DatatypeTable table;
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i)
    names.push_back("Type_" + std::to_string(i) + std::string(i % 100, 'x'));
  for (const std::string& name : names)
    table.append(name);
  for (const std::string& name : names) {
    ASSERT_TRUE(table.contains(name)) << name;
    ASSERT_FALSE(table.contains(name + "x")) << name;
    ASSERT_FALSE(table.contains("t" + name.substr(1))) << name;
  }
}

}  // namespace
}  // namespace deadsym
