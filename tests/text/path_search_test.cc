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
  int identified = 0;                 // names asked about

  std::unique_ptr<InputFile> open(const std::string& name) override { return files.open(name); }
  std::optional<FileIdentity> identify(const std::string& name) override {
    ++identified;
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

// The answers of an include lookup are kept for the run, for the copies of the search too (a
// collection's programs take one each): asked again from the same folder, the file system is
// not asked, and the includer's folder still decides.
TEST(PathSearch, FindsAnIncludeOnceARunFromEachFolder) {
  CountingFolders disk;
  disk.files.add("a/x.inc", "");
  disk.files.add("b/x.inc", "");
  PathSearch run(disk, {});
  PathSearch program = run;
  struct Case {
    const char* includer;
    const char* name;
    bool found;
  };
  const Case cases[] = {{"a/m.asm", "a/x.inc", true},
                        {"b/n.asm", "b/x.inc", true},
                        {"m.asm", "x.inc", false},
                        {"a/other.asm", "a/x.inc", true}};
  for (PathSearch* search : {&run, &program}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.includer);
      const PathSearch::Found& found = search->findInclude("x.inc", c.includer);
      EXPECT_EQ(found.name, c.name);
      EXPECT_EQ(found.identity.has_value(), c.found);
    }
    if (search == &run) disk.identified = 0;
  }
  EXPECT_EQ(disk.identified, 0);
}

}  // namespace
}  // namespace deadsym
