#include "lsp/file_diagnostics.h"

#include <memory>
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

// A file's lines as the run numbered them: ended by LF, a CR before it dropped.
class FileLines {
 public:
  FileLines(FileSystem& files, const std::string& name) {
    const std::unique_ptr<InputFile> file = files.open(name);
    if (file == nullptr) return;
    char chunk[1 << 14];
    while (const size_t count = file->read(chunk, sizeof chunk))
      text_.append(chunk, count);
    size_t at = 0;
    while (at <= text_.size()) {
      size_t end = text_.find('\n', at);
      if (end == std::string::npos) end = text_.size();
      std::string_view line(text_.data() + at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      at = end + 1;
    }
  }
  // Line `number` (from 1); empty past the end.
  std::string_view line(int64_t number) const {
    if (number < 1 || static_cast<size_t>(number) > lines_.size()) return {};
    return lines_[static_cast<size_t>(number - 1)];
  }

 private:
  std::string text_;
  std::vector<std::string_view> lines_;
};

}  // namespace

std::map<std::string, nlohmann::json> fileDiagnostics(const Snapshot& snapshot, FileSystem& files,
                                                      const std::set<std::string>* only) {
  std::map<std::string, nlohmann::json> byFile;
  std::map<std::string, std::unique_ptr<FileLines>> texts;
  const auto linesOf = [&](const std::string& path) -> const FileLines& {
    std::unique_ptr<FileLines>& lines = texts[path];
    if (lines == nullptr) lines = std::make_unique<FileLines>(files, path);
    return *lines;
  };
  for (const Declaration& item : snapshot.unreferenced) {
    const std::string path = absoluteName(snapshot.folder, item.file);
    if (only != nullptr && !only->contains(path)) continue;
    const std::string_view line = linesOf(path).line(item.line);
    const ByteSpan name =
        findName(line, item.name, snapshot.rule).value_or(ByteSpan{0, line.size()});
    nlohmann::json& list = byFile[path];
    if (list.is_null()) list = nlohmann::json::array();
    list.push_back({{"range", rangeOn(item.line - 1, line, name)},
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
    const std::string_view line = linesOf(path).line(file.includerLine);
    nlohmann::json& list = byFile[path];
    if (list.is_null()) list = nlohmann::json::array();
    list.push_back({{"range", rangeOn(file.includerLine - 1, line, ByteSpan{0, line.size()})},
                    {"severity", kWarning},
                    {"code", unreadableCode()},
                    {"source", "deadsym"},
                    {"message", unreadableMessage(file.kind, file.name, true, file.reason)}});
  }
  return byFile;
}

}  // namespace deadsym
