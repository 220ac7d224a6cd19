#include "text/datatypes.h"

#include <memory>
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

// A batch of names that programs learn alike from a header is shared by their tables when it
// holds no name a table has; else it is copied in. Either way each name counts once.
TEST(Datatypes, BatchesOfNamesAreSharedOrCopied) {
  auto batch = std::make_shared<NameSet>();
  for (const char* name : {"RECT", "POINT", "SIZE"})
    batch->add(name);
  DatatypeTable apart;
  apart.append("HWND");
  apart.appendAll(batch);
  apart.appendAll(batch);  // a second time adds nothing
  EXPECT_EQ(apart.batches().size(), 1u);
  EXPECT_EQ(apart.size(), 4u);
  DatatypeTable overlapping;
  overlapping.append("POINT");
  overlapping.appendAll(batch);
  EXPECT_TRUE(overlapping.batches().empty());
  EXPECT_EQ(overlapping.size(), 3u);
  for (const DatatypeTable* table : {&apart, &overlapping}) {
    for (const char* name : {"RECT", "POINT", "SIZE"})
      EXPECT_TRUE(table->contains(name)) << name;
    EXPECT_FALSE(table->contains("rect"));
  }
  // A table that already holds some of a batch's names, in batches of its own.
  auto more = std::make_shared<NameSet>();
  for (const char* name : {"SIZE", "MSG"})
    more->add(name);
  apart.appendAll(more);
  EXPECT_EQ(apart.size(), 5u);
  EXPECT_TRUE(apart.contains("MSG"));

  // A batch found to answer a reading's questions alike is not looked through again, and
  // one that answers otherwise never stands.
  DatatypeQuestions questions;
  EXPECT_FALSE(isDatatype(DatatypeTable(), "MSG", &questions));
  DatatypeTable shared;
  shared.appendAll(batch);
  EXPECT_TRUE(questions.answeredAlikeBy(shared));
  EXPECT_EQ(questions.batchesAnsweredAlike.size(), 1u);
  EXPECT_FALSE(questions.answeredAlikeBy(apart));
}

// A reading asks about a header's second words; another table may repeat the reading only when
// it answers each as the first did. Built-in names are not asked of the table, the first
// answer to a word stands, and a name the reading learnt itself needs no answer from it.
TEST(Datatypes, QuestionsTellWhetherAnotherTableAnswersAlike) {
  DatatypeTable first;
  first.append("HANDLE");
  DatatypeQuestions questions;
  EXPECT_TRUE(isDatatype(first, "HANDLE", &questions));
  EXPECT_FALSE(isDatatype(first, "equ", &questions));
  EXPECT_TRUE(isDatatype(first, "DWORD", &questions));
  questions.learnt("RECT");
  first.append("RECT");
  EXPECT_TRUE(isDatatype(first, "RECT", &questions));
  questions.learnt("equ");  // asked before it was learnt: the first answer stands
  first.append("equ");
  EXPECT_TRUE(isDatatype(first, "equ", &questions));
  EXPECT_EQ(questions.answers.size(), 3u);
  EXPECT_EQ(questions.learntNames, (std::vector<std::string>{"RECT", "equ"}));

  struct Case {
    std::vector<const char*> names;
    bool alike;
  };
  const Case cases[] = {
      {{"HANDLE"}, true},
      {{"HANDLE", "RECT", "POINT"}, true},  // RECT the reading learns itself
      {{}, false},                          // HANDLE is no datatype here
      {{"handle"}, false},                  // names count case
      {{"HANDLE", "equ"}, false},           // 'x equ 1' would declare a global
      {{"HANDLE", "POINT", "SIZE", "equ"}, false},
  };
  for (const Case& c : cases) {
    DatatypeTable other;
    for (const char* name : c.names)
      other.append(name);
    EXPECT_EQ(questions.answeredAlikeBy(other), c.alike) << ::testing::PrintToString(c.names);
  }
}

}  // namespace
}  // namespace deadsym
