// A fresh directory for the files of one test, removed with everything in it at the end.
#ifndef DEADSYM_TESTS_SUPPORT_TEMP_DIR_H_
#define DEADSYM_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace deadsym {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to the file `name` below the directory, exactly as given.
  void write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Changes the working directory for as long as it lives.
class ScopedCurrentPath {
 public:
  explicit ScopedCurrentPath(const std::filesystem::path& path);
  ~ScopedCurrentPath();

 private:
  std::filesystem::path previous_;
};

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_TEMP_DIR_H_
