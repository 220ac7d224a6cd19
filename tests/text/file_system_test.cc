#include "text/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace deadsym {
namespace {

// Why a file on disk cannot be opened is told in the words a user meets elsewhere: ours for a
// missing name and a folder, the system's own for the rest, so that it can be looked up.
TEST(DiskFileSystem, SaysWhyAFileCannotBeOpened) {
  TempDir dir;
  dir.write("sub/a.asm", "");
  const std::filesystem::path loop = dir.path() / "loop.asm";
  std::filesystem::create_symlink(loop, loop);
  DiskFileSystem files(nullptr);
  EXPECT_EQ(files.whyNotOpened((dir.path() / "gone.asm").string()), "it does not exist");
  EXPECT_EQ(files.whyNotOpened((dir.path() / "sub").string()), "it is a folder");
  EXPECT_EQ(files.whyNotOpened(loop.string()), "Too many levels of symbolic links");
}

}  // namespace
}  // namespace deadsym
