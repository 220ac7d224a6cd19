#include "lsp/keep_action.h"

#include <algorithm>
#include <map>
#include <optional>

#include "analysis/suppression.h"
#include "lsp/positions.h"
#include "lsp/request_text.h"
#include "lsp/run_lines.h"
#include "text/line_reader.h"

namespace deadsym {
namespace {

// The diagnostics of unreferenced items, as the server publishes them.
bool isUnreferencedItem(const nlohmann::json& diagnostic) {
  if (!diagnostic.is_object() || diagnostic.value("source", nlohmann::json()) != "deadsym")
    return false;
  const nlohmann::json code = diagnostic.value("code", nlohmann::json());
  return code == "DS001" || code == "DS002" || code == "DS003" || code == "DS004";
}

// The place a range starts or ends at, if it is one (column 0 where it gives none).
std::optional<LinePosition> placeOf(const nlohmann::json& range, const char* end) {
  if (!range.is_object()) return std::nullopt;
  const auto position = range.find(end);
  if (position == range.end() || !position->is_object()) return std::nullopt;
  const auto line = position->find("line");
  if (line == position->end() || !line->is_number_integer() || line->get<int64_t>() < 0)
    return std::nullopt;
  const auto character = position->find("character");
  const bool column = character != position->end() && character->is_number_integer() &&
                      character->get<int64_t>() >= 0;
  return LinePosition{line->get<int64_t>(), column ? character->get<int64_t>() : 0};
}

std::optional<int64_t> lineOf(const nlohmann::json& range, const char* end) {
  const std::optional<LinePosition> place = placeOf(range, end);
  if (!place) return std::nullopt;
  return place->line;
}

// The comment to add to the editor's line `line` so that the run keeps what its line
// `declaring` declares, and the byte of the line it goes at; nothing where the run would not
// read it there. The run reads a comment on each of its lines alone, and a long line is several
// of them: the comment must land in the declaring one, so that must end the editor's line, and
// stay within one read of the run with the comment added. The run reads a line up to its first
// NUL: the comment goes before the NUL, not at the end, where it would never be read.
struct KeepEdit {
  std::string comment;
  size_t at = 0;
};
std::optional<KeepEdit> keepCommentFor(const RunLines& lines, int64_t line, int64_t declaring) {
  const std::string_view text = lines.editorLines()[static_cast<size_t>(line)];
  const std::string_view runLine = lines.line(declaring);
  if (lines.runPlace(line, text.size()) != RunPlace{declaring, runLine.size()}) return std::nullopt;
  const size_t at = std::min(text.find('\0'), text.size());
  std::string comment = keepComment(text.substr(0, at));
  // The editor's line may have its ';' in an earlier piece, which the run reads apart.
  if (!asksToKeep(std::string(runLine) + comment)) comment = " ; deadsym: keep";
  if (runLine.size() + comment.size() >= kSourceReadLimit) return std::nullopt;
  return KeepEdit{std::move(comment), at};
}

}  // namespace

std::string keepComment(std::string_view line) {
  char quote = 0;  // inside a string: the quote that ends it
  for (const char c : line) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      return " deadsym: keep";
    }
  }
  return " ; deadsym: keep";
}

nlohmann::json answerCodeAction(const nlohmann::json& params, const RequestContext& context) {
  const std::optional<RequestedFile> file = requestedFile(params, context);
  if (!file) return nullptr;
  const nlohmann::json range = params.value("range", nlohmann::json());
  const std::optional<int64_t> first = lineOf(range, "start");
  const std::optional<int64_t> last = lineOf(range, "end");
  const nlohmann::json requestContext = params.value("context", nlohmann::json::object());
  const nlohmann::json diagnostics =
      requestContext.is_object() ? requestContext.value("diagnostics", nlohmann::json::array())
                                 : nlohmann::json();
  if (!first || !last || !diagnostics.is_array()) return nullptr;
  nlohmann::json actions = nlohmann::json::array();
  // The run decides whether it reads the comments: the switches may stand in any of the
  // command line's forms ('--keep=FILE', or '--keep' and FILE as two arguments).
  if (!context.snapshot.keepComments) return actions;
  const RunLines lines(file->text);
  const std::span<const std::string_view> editor = lines.editorLines();
  // One action a line: a comment keeps everything its line declares.
  struct Keep {
    KeepEdit edit;
    nlohmann::json linked = nlohmann::json::array();
  };
  std::map<int64_t, Keep> byLine;
  for (const nlohmann::json& diagnostic : diagnostics) {
    if (!isUnreferencedItem(diagnostic)) continue;
    const std::optional<LinePosition> start =
        placeOf(diagnostic.value("range", nlohmann::json()), "start");
    if (!start || start->line < 0 || start->line < *first || start->line > *last ||
        start->line >= static_cast<int64_t>(editor.size()))
      continue;
    const std::string_view text = editor[static_cast<size_t>(start->line)];
    // The run's line that declares the item: the piece of a long line its name stands in.
    const int64_t declaring = lines.runPlace(start->line, byteOffset(text, start->character)).line;
    if (asksToKeep(lines.line(declaring))) continue;
    std::optional<KeepEdit> edit = keepCommentFor(lines, start->line, declaring);
    if (!edit) continue;
    Keep& keep = byLine[start->line];
    keep.edit = std::move(*edit);
    keep.linked.push_back(diagnostic);
  }
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  for (auto& [line, keep] : byLine) {
    const std::string_view text = editor[static_cast<size_t>(line)];
    const nlohmann::json end = positionOn(line, text, keep.edit.at);
    const nlohmann::json edit = {{"range", {{"start", end}, {"end", end}}},
                                 {"newText", keep.edit.comment}};
    nlohmann::json changes = nlohmann::json::object();
    changes[uri] = nlohmann::json::array({edit});
    actions.push_back({{"title", "Keep this item"},
                       {"kind", "quickfix"},
                       {"diagnostics", std::move(keep.linked)},
                       {"isPreferred", true},
                       {"edit", {{"changes", std::move(changes)}}}});
  }
  return actions;
}

}  // namespace deadsym
