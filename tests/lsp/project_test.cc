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

// A project file saved with a UTF-8 byte-order mark or in UTF-16 (Notepad, PowerShell) is
// read as the same arguments; an editor's lock file ('.#x.asm') is no source.
TEST(Project, ProjectFilesInEveryEncodingAndNoLockFiles) {
  const std::string utf16 = std::string("\xFF\xFE-\0-\0m\0a\0s\0m\0\r\0\n\0a\0.\0a\0s\0m\0", 28);
  for (const std::string& text : {std::string("\xEF\xBB\xBF--masm\r\na.asm\r\n"), utf16}) {
    MemoryFileSystem files;
    files.add("/p/.deadsym", text);
    const ProjectArguments project = projectArguments(files, "/p");
    EXPECT_EQ(project.error, "");
    EXPECT_EQ(project.arguments, (std::vector<std::string>{"--masm", "a.asm"}));
  }
  MemoryFileSystem files;
  files.add("/p/x.asm", "x PROC\nx ENDP\n");
  files.add("/p/.#x.asm", "user@host.1234:1700000000");
  EXPECT_EQ(projectArguments(files, "/p").arguments, (std::vector<std::string>{"--masm", "x.asm"}));
}

}  // namespace
}  // namespace deadsym
