#include "lsp/file_diagnostics.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/diagnostics.h"
#include "lsp/names_in_line.h"
#include "lsp/request_text.h"
#include "lsp/uri.h"

namespace deadsym {

namespace {

constexpr int kWarning = 2;
constexpr int kHint = 4;
constexpr int kUnnecessary = 1;

// The text of a file as the run read it, and its lines.
class FileLines {
 public:
  FileLines(FileSystem& files, const std::string& name)
      : text_(readWholeFile(files, name).value_or(std::string())), lines_(text_) {}
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  const RunLines& lines() const { return lines_; }

 private:
  std::string text_;
  RunLines lines_;  // views text_
};

}  // namespace

std::map<std::string, nlohmann::json> fileDiagnostics(const Snapshot& snapshot, FileSystem& files,
                                                      const std::set<std::string>* only) {
  std::map<std::string, nlohmann::json> byFile;
  std::map<std::string, std::unique_ptr<FileLines>> texts;
  const auto linesOf = [&](const std::string& path) -> const RunLines& {
    std::unique_ptr<FileLines>& lines = texts[path];
    if (lines == nullptr) lines = std::make_unique<FileLines>(files, path);
    return lines->lines();
  };
  for (const Declaration& item : snapshot.unreferenced) {
    const std::string path = absoluteName(snapshot.folder, item.file);
    if (only != nullptr && !only->contains(path)) continue;
    const RunLines& lines = linesOf(path);
    const std::string_view line = lines.line(item.line);
    const ByteSpan name =
        findName(line, item.name, snapshot.rule).value_or(ByteSpan{0, line.size()});
    nlohmann::json& list = byFile[path];
    if (list.is_null()) list = nlohmann::json::array();
    list.push_back({{"range", rangeOn(lines, item.line, name)},
                    {"severity", kHint},
                    {"tags", {kUnnecessary}},
                    {"code", itemCode(item.kind)},
                    {"source", "deadsym"},
                    {"message", itemMessage(item.kind, item.name, item.procedure)}});
  }
  for (const UnreadableSource& file : snapshot.unreadable) {
    if (file.includer.empty()) continue;
    const std::string path = absoluteName(snapshot.folder, file.includer);
    if (only != nullptr && !only->contains(path)) continue;
    const RunLines& lines = linesOf(path);
    const std::string_view line = lines.line(file.includerLine);
    nlohmann::json& list = byFile[path];
    if (list.is_null()) list = nlohmann::json::array();
    list.push_back({{"range", rangeOn(lines, file.includerLine, ByteSpan{0, line.size()})},
                    {"severity", kWarning},
                    {"code", unreadableCode()},
                    {"source", "deadsym"},
                    {"message", unreadableMessage(file.kind, file.name, true, file.reason)}});
  }
  return byFile;
}

}  // namespace deadsym
