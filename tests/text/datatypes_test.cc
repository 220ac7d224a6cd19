#include "text/datatypes.h"

#include "gtest/gtest.h"

namespace deadsym {
namespace {

class DatatypesTest : public testing::Test {
 protected:
  void TearDown() override { datatypeTable().clear(); }
};

TEST_F(DatatypesTest, BuiltinNamesInAnyCase) {
  for (const char* word : {"DWORD", "dword", "Dw", "DB", "dq", "byte", "Word", "qWord"}) {
    EXPECT_TRUE(isDatatype(word)) << word;
  }
  for (const char* word : {"SDWORD", "REAL4", "TBYTE", "dt", "", "DWORDS"}) {
    EXPECT_FALSE(isDatatype(word)) << word;
  }
}

TEST_F(DatatypesTest, TableNamesWithCaseCounting) {
  datatypeTable().append("Point");
  datatypeTable().append("Point");
  EXPECT_TRUE(isDatatype("Point"));
  EXPECT_FALSE(isDatatype("POINT"));
  EXPECT_FALSE(isDatatype(""));
  datatypeTable().append("");
  EXPECT_TRUE(isDatatype(""));
  EXPECT_EQ(datatypeTable().entries().size(), 3u);
  datatypeTable().clear();
  EXPECT_FALSE(isDatatype("Point"));
}

}  // namespace
}  // namespace deadsym
