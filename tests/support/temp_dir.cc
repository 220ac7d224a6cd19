/*
 * TempDir creates a directory with a random name under the system temporary directory and deletes
 * it, with all it holds, when destroyed. write puts bytes into files below it. ScopedCurrentPath
 * saves the working directory, changes it, and puts the old one back when destroyed.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <random>

namespace deadsym {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name exists already, so the loop draws a new number
  // until it makes a fresh directory.
  do {
    path_ = base / ("deadsym-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner permissions are added back first, so a directory whose permissions a test removed can
  // still be emptied. Errors are collected rather than thrown, so the destructor cannot throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
  const auto file = path_ / name;
  // Parent folders are created first, so names like "inc/w.inc" can be written.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), bytes.size());
}

// The old path is read before the change. Nested scopes therefore restore their directories in
// reverse order.
ScopedCurrentPath::ScopedCurrentPath(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

ScopedCurrentPath::~ScopedCurrentPath() {
  std::filesystem::current_path(previous_);
}

}  // namespace deadsym
