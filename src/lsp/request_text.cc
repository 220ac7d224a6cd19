/*
 * Reads the file and cursor position that a request's params name, and turns a run's line and byte
 * offsets back into protocol positions and ranges. requestedFile follows params.textDocument.uri
 * to a path and takes that path's current text from the request's documents; any missing or
 * mistyped field gives nothing. positionOn first maps the run's line through RunLines to the
 * editor's line, then counts UTF-16 columns on that editor line's text.
 */
#include "lsp/request_text.h"

#include "lsp/positions.h"
#include "lsp/uri.h"

namespace deadsym {

std::optional<RequestedFile> requestedFile(const nlohmann::json& params,
                                           const RequestContext& context) {
  if (!params.is_object()) return std::nullopt;
  const auto document = params.find("textDocument");
  if (document == params.end() || !document->is_object()) return std::nullopt;
  const auto uri = document->find("uri");
  if (uri == document->end() || !uri->is_string()) return std::nullopt;
  std::optional<std::string> path = pathFromUri(uri->get<std::string>());
  if (!path) return std::nullopt;
  std::optional<std::string> text = context.documents.text(*path);
  if (!text) return std::nullopt;
  return RequestedFile{std::move(*path), std::move(*text)};
}

std::optional<LinePosition> requestedPosition(const nlohmann::json& params) {
  if (!params.is_object()) return std::nullopt;
  const auto position = params.find("position");
  if (position == params.end() || !position->is_object()) return std::nullopt;
  const auto line = position->find("line");
  const auto character = position->find("character");
  if (line == position->end() || character == position->end() || !line->is_number_integer() ||
      !character->is_number_integer()) {
    return std::nullopt;
  }
  const LinePosition place{line->get<int64_t>(), character->get<int64_t>()};
  // Integer but negative coordinates are refused too, so later code can treat both as unsigned.
  if (place.line < 0 || place.character < 0) return std::nullopt;
  return place;
}

nlohmann::json positionOn(int64_t line, std::string_view text, size_t offset) {
  return {{"line", line}, {"character", utf16Column(text, offset)}};
}

nlohmann::json positionOn(const RunLines& lines, int64_t line, size_t offset) {
  const EditorPlace place = lines.editorPlace(line, offset);
  const std::span<const std::string_view> editor = lines.editorLines();
  // A line mapped past the editor's last line gets empty text rather than an out-of-range index.
  const std::string_view text = place.line < static_cast<int64_t>(editor.size())
                                    ? editor[static_cast<size_t>(place.line)]
                                    : std::string_view();
  return positionOn(place.line, text, place.offset);
}

nlohmann::json rangeOn(const RunLines& lines, int64_t line, ByteSpan span) {
  // Each end is mapped on its own, from the same run line.
  return {{"start", positionOn(lines, line, span.begin)},
          {"end", positionOn(lines, line, span.end)}};
}

}  // namespace deadsym
