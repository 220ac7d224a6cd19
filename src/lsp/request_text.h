// What the requests on one document share: the file a request names and its current text, and
// the protocol's positions and ranges on a line of text.
#ifndef DEADSYM_LSP_REQUEST_TEXT_H_
#define DEADSYM_LSP_REQUEST_TEXT_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/handlers.h"
#include "lsp/names_in_line.h"
#include "lsp/run_lines.h"

namespace deadsym {

// The file `params.textDocument.uri` names, absolute, and its text as it stands now (the open
// document's, else the disk's). Nothing for a bad URI or a file that cannot be read.
struct RequestedFile {
  std::string path;
  std::string text;
};
std::optional<RequestedFile> requestedFile(const nlohmann::json& params,
                                           const RequestContext& context);

// `params.position` as a line from 0 and a UTF-16 column; nothing if it is not one.
struct LinePosition {
  int64_t line = 0;
  int64_t character = 0;
};
std::optional<LinePosition> requestedPosition(const nlohmann::json& params);

// {"line": line, "character": the UTF-16 column of byte `offset` of `text`}.
nlohmann::json positionOn(int64_t line, std::string_view text, size_t offset);

// The position of byte `offset` of the run's line `line` (from 1) of `lines`, and the range of
// bytes `span` of it, in the editor's lines and columns.
nlohmann::json positionOn(const RunLines& lines, int64_t line, size_t offset);
nlohmann::json rangeOn(const RunLines& lines, int64_t line, ByteSpan span);

}  // namespace deadsym

#endif  // DEADSYM_LSP_REQUEST_TEXT_H_
