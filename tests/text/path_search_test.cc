#include "text/path_search.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace deadsym {
namespace {

// A memory file system whose folders are told apart by what they are, as a disk tells them by
// their inodes, and which counts how often each folder is read.
class CountingFolders : public FileSystem {
 public:
  MemoryFileSystem files;
  std::map<std::string, int> listed;  // by the folder's own path

  std::unique_ptr<InputFile> open(const std::string& name) override { return files.open(name); }
  std::optional<FileIdentity> identify(const std::string& name) override {
    if (!files.isFolder(name)) return files.identify(name);
    const std::string folder = resolved(name);
    return FileIdentity{1, std::hash<std::string>()(folder)};
  }
  std::vector<std::string> list(const std::string& dir) override {
    ++listed[resolved(dir)];
    return files.list(dir);
  }
  bool isFolder(const std::string& name) override { return files.isFolder(name); }

 private:
  // 'm1/../inc' as 'inc'.
  static std::string resolved(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
      const size_t end = std::min(path.find('/', at), path.size());
      const std::string part = path.substr(at, end - at);
      at = end + 1;
      if (part == ".." && !parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
    }
    std::string result;
    for (const std::string& part : parts)
      result += (result.empty() ? "" : "/") + part;
    return result.empty() ? "." : result;
  }
};

#ifndef _WIN32
// Modules in folders of their own include '..\inc\NAME' from a shared folder, in another case
// than its files: the shared folder is read once, however many paths lead to it.
TEST(PathSearch, ReadsAFolderOnceWhateverThePathToIt) {
  CountingFolders disk;
  constexpr int kModules = 20;
  for (int i = 0; i < kModules; ++i) {
    disk.files.add("inc/F" + std::to_string(i) + ".INC", "");
    disk.files.add("m" + std::to_string(i) + "/m.asm", "");
  }
  PathSearch search(disk, {});
  for (int i = 0; i < kModules; ++i) {
    const std::string module = "m" + std::to_string(i);
    EXPECT_EQ(search.find("..\\inc\\f" + std::to_string(i) + ".inc", module + "/m.asm"),
              module + "/../inc/F" + std::to_string(i) + ".INC");
    // A name that is in no folder is missed without reading any again.
    EXPECT_EQ(search.find("..\\inc\\none.inc", module + "/m.asm"), "..\\inc\\none.inc");
  }
  EXPECT_EQ(disk.listed["inc"], 1);
  for (const auto& [folder, times] : disk.listed)
    EXPECT_EQ(times, 1) << folder;
}
#endif

}  // namespace
}  // namespace deadsym
