#include "text/datatypes.h"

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

}  // namespace
}  // namespace deadsym
