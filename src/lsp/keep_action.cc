#include "lsp/keep_action.h"

#include <map>
#include <optional>

#include "analysis/suppression.h"
#include "lsp/positions.h"
#include "lsp/request_text.h"

namespace deadsym {
namespace {

// The diagnostics of unreferenced items, as the server publishes them.
bool isUnreferencedItem(const nlohmann::json& diagnostic) {
  if (!diagnostic.is_object() || diagnostic.value("source", nlohmann::json()) != "deadsym")
    return false;
  const nlohmann::json code = diagnostic.value("code", nlohmann::json());
  return code == "DS001" || code == "DS002" || code == "DS003" || code == "DS004";
}

// The line a range starts or ends on, if it is one.
std::optional<int64_t> lineOf(const nlohmann::json& range, const char* end) {
  if (!range.is_object()) return std::nullopt;
  const auto position = range.find(end);
  if (position == range.end() || !position->is_object()) return std::nullopt;
  const auto line = position->find("line");
  if (line == position->end() || !line->is_number_integer()) return std::nullopt;
  return line->get<int64_t>();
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
  const std::vector<std::string_view> lines = splitLines(file->text);
  // One action a line: a comment keeps everything its line declares.
  std::map<int64_t, nlohmann::json> byLine;
  for (const nlohmann::json& diagnostic : diagnostics) {
    if (!isUnreferencedItem(diagnostic)) continue;
    const std::optional<int64_t> line =
        lineOf(diagnostic.value("range", nlohmann::json()), "start");
    if (!line || *line < *first || *line > *last || *line >= static_cast<int64_t>(lines.size()))
      continue;
    const std::string_view text = lines[static_cast<size_t>(*line)];
    if (asksToKeep(text)) continue;
    nlohmann::json& linked = byLine[*line];
    if (linked.is_null()) linked = nlohmann::json::array();
    linked.push_back(diagnostic);
  }
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  for (auto& [line, linked] : byLine) {
    const std::string_view text = lines[static_cast<size_t>(line)];
    const nlohmann::json end = positionOn(line, text, text.size());
    const nlohmann::json edit = {{"range", {{"start", end}, {"end", end}}},
                                 {"newText", keepComment(text)}};
    nlohmann::json changes = nlohmann::json::object();
    changes[uri] = nlohmann::json::array({edit});
    actions.push_back({{"title", "Keep this item"},
                       {"kind", "quickfix"},
                       {"diagnostics", std::move(linked)},
                       {"isPreferred", true},
                       {"edit", {{"changes", std::move(changes)}}}});
  }
  return actions;
}

}  // namespace deadsym
