// The project a workspace folder holds, on folders on disk.
#include "lsp/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// Links back to an ancestor and a second name for a folder: each folder's sources are named
// once, by the first name the sorted walk reaches.
TEST(Project, FoldersReachedAgainThroughLinksAreReadOnce) {
  TempDir dir;
  dir.write("a.asm", "x PROC\nx ENDP\n");
  dir.write("src/b.asm", "y PROC\ny ENDP\n");
  std::error_code failed;
  std::filesystem::create_directory_symlink(".", dir.path() / "l1", failed);
  std::filesystem::create_directory_symlink(".", dir.path() / "l2", failed);
  std::filesystem::create_directory_symlink("src", dir.path() / "more", failed);
  if (failed) GTEST_SKIP() << "links cannot be made here: " << failed.message();
  DiskFileSystem disk(nullptr);
  const ProjectArguments project = projectArguments(disk, dir.path().generic_string());
  EXPECT_EQ(project.error, "");
  EXPECT_EQ(project.arguments, (std::vector<std::string>{"--masm", "a.asm", "more/b.asm"}));
}

}  // namespace
}  // namespace deadsym
