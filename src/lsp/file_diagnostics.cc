/*
 * Turns each file's reported items and unreadable includes into LSP diagnostic objects, keyed by
 * path. For each path (only those in `only`, where given), the text is read through FileSystem
 * into FileLines, which keeps the string alive while RunLines views it. itemDiagnostic and
 * unreadableDiagnostic then place their ranges on those lines with rangeOn.
 */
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

// LSP's DiagnosticSeverity values Warning and Hint, and its DiagnosticTag Unnecessary.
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
  // Declared after text_ so it is built from the filled string; copying is deleted because a
  // copy's views would still point into the source's text_.
  RunLines lines_;  // views text_
};

// A reported item: a Hint over its name on the declaring line.
nlohmann::json itemDiagnostic(const Declaration& item, const RunLines& lines, WordRule rule) {
  const std::string_view line = lines.line(item.line);
  // Where findName does not find the name by `rule`, the span covers the whole line, from byte 0
  // to its end.
  const ByteSpan name = findName(line, item.name, rule).value_or(ByteSpan{0, line.size()});
  return {{"range", rangeOn(lines, item.line, name)},
          {"severity", kHint},
          {"tags", {kUnnecessary}},
          {"code", itemCode(item.kind, !item.usedBy.empty())},
          {"source", "deadsym"},
          {"message", itemMessage(item.kind, item.name, item.procedure, item.usedBy)}};
}

// An include that could not be read: a Warning over the include line.
nlohmann::json unreadableDiagnostic(const UnreadableSource& file, const RunLines& lines) {
  const std::string_view line = lines.line(file.includerLine);
  return {{"range", rangeOn(lines, file.includerLine, ByteSpan{0, line.size()})},
          {"severity", kWarning},
          {"code", unreadableCode()},
          {"source", "deadsym"},
          {"message", unreadableMessage(file.kind, file.name, true, file.reason)}};
}

}  // namespace

std::map<std::string, nlohmann::json> fileDiagnostics(const std::map<std::string, FileItems>& items,
                                                      WordRule rule, FileSystem& files,
                                                      const std::set<std::string>* only) {
  std::map<std::string, nlohmann::json> byFile;
  for (const auto& [path, reported] : items) {
    if (only != nullptr && !only->contains(path)) continue;
    const FileLines text(files, path);
    const RunLines& lines = text.lines();
    nlohmann::json& list = byFile[path];
    // A file with no items and no unreadable includes still maps to an empty array, not null.
    if (list.is_null()) list = nlohmann::json::array();
    for (const Declaration& item : reported.items)
      list.push_back(itemDiagnostic(item, lines, rule));
    for (const UnreadableSource& file : reported.unreadable)
      list.push_back(unreadableDiagnostic(file, lines));
  }
  return byFile;
}

}  // namespace deadsym
