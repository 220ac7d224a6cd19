#include "driver/run_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/run.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// The records a run hands back are sorted by file and line (then kind), each once, whatever
// order the list reads the files in and however often it names one; renamed, by the new names.
TEST(RunRecord, RecordsAreSortedByFileAndLineOnceAndAfterRenaming) {
  MemoryFileSystem files;
  files.add("a.asm", "gA DWORD 0\nPA PROC\nLOCAL x:DWORD\nmov eax, x\nPA ENDP\n");
  files.add("b.asm", "LB:\ngB DWORD 0\n");
  files.add("c.asm", "PC PROC\nLOCAL y:DWORD\nPC ENDP\n");
  RunRecord record;
  RunOptions options;
  options.files = &files;
  options.record = &record;
  runWithOptions({"c.asm", "a.asm", "b.asm", "a.asm"}, options);
  const auto same = [](const std::string& name) { return name; };
  sortDeclarations(record.declarations, same);
  using K = ItemKind;
  EXPECT_EQ(record.declarations, (std::vector<Declaration>{
                                     {K::kGlobal, "gA", "", "a.asm", 1, {}},
                                     {K::kProcedure, "PA", "", "a.asm", 2, {}},
                                     {K::kLocal, "x", "PA", "a.asm", 3, {}},
                                     {K::kLabel, "LB", "", "b.asm", 1, {}},
                                     {K::kGlobal, "gB", "", "b.asm", 2, {}},
                                     {K::kProcedure, "PC", "", "c.asm", 1, {}},
                                     {K::kLocal, "y", "PC", "c.asm", 2, {}},
                                 }));
  // New names in the opposite order, and two files under one name.
  const std::map<std::string, std::string> names{
      {"a.asm", "/p/3.asm"}, {"b.asm", "/p/1.asm"}, {"c.asm", "/p/1.asm"}};
  const auto rename = [&](const std::string& name) { return names.at(name); };
  renameFiles(record, rename);
  sortDeclarations(record.declarations, rename);
  EXPECT_EQ(record.files, (std::vector<std::string>{"/p/1.asm", "/p/3.asm"}));
  EXPECT_EQ(record.declarations, (std::vector<Declaration>{
                                     {K::kProcedure, "PC", "", "/p/1.asm", 1, {}},
                                     {K::kLabel, "LB", "", "/p/1.asm", 1, {}},
                                     {K::kGlobal, "gB", "", "/p/1.asm", 2, {}},
                                     {K::kLocal, "y", "PC", "/p/1.asm", 2, {}},
                                     {K::kGlobal, "gA", "", "/p/3.asm", 1, {}},
                                     {K::kProcedure, "PA", "", "/p/3.asm", 2, {}},
                                     {K::kLocal, "x", "PA", "/p/3.asm", 3, {}},
                                 }));
}

}  // namespace
}  // namespace deadsym
