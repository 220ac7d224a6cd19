// Text files written in UTF-16 (Visual Studio can save a source so, PowerShell 5 writes its
// redirections so), told by the byte-order mark at their start, or without one by NUL bytes
// beside ASCII. The analysis reads bytes and cannot read such a source: it is refused, with
// that reason. A file of names (a list, datatype, keep, module-definition or API file) is
// decoded to UTF-8 instead.
#ifndef DEADSYM_TEXT_ENCODINGS_H_
#define DEADSYM_TEXT_ENCODINGS_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/file_system.h"

namespace deadsym {

// The files of another file system, with those that begin with a UTF-16 byte-order mark
// refused or decoded. Safe to use on two threads as the file system under it is.
class Utf16Files : public FileSystem {
 public:
  enum Mode { kRefuse, kDecode };
  // `files` must outlive this.
  Utf16Files(FileSystem& files, Mode mode) : files_(files), mode_(mode) {}

  std::unique_ptr<InputFile> open(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override {
    return files_.identify(name);
  }
  // A file in UTF-16 reads alike at one version whether refused or decoded.
  std::optional<FileVersion> versionOf(const std::string& name) override {
    return files_.versionOf(name);
  }
  std::vector<std::string> list(const std::string& dir) override { return files_.list(dir); }
  bool isFolder(const std::string& name) override { return files_.isFolder(name); }
  bool isFifo(const std::string& name) override { return files_.isFifo(name); }
  std::string whyNotOpened(const std::string& name) override;

 private:
  FileSystem& files_;
  Mode mode_;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_ENCODINGS_H_
