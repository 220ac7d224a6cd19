// The code action "Keep this item": a comment on the declaring line of an unreferenced item
// that asks the runs to keep it out of the report.
#ifndef DEADSYM_LSP_KEEP_ACTION_H_
#define DEADSYM_LSP_KEEP_ACTION_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/handlers.h"

namespace deadsym {

// The text to put at the end of a declaring line so that it asks to be kept: ' deadsym: keep'
// where the line has a comment already, else ' ; deadsym: keep'. A ';' inside quotes starts no
// comment for the assembler, so such a line gets a comment of its own after it.
std::string keepComment(std::string_view line);

// textDocument/codeAction: a quickfix "Keep this item" for each of deadsym's diagnostics of
// unreferenced items (DS001 to DS004) in params.context.diagnostics on the lines of the
// request's range, with the edit that inserts the comment at the end of the editor's line. None
// where the run would not read the comment (it reads no such comments, or the item stands in a
// piece of a long line that the run reads as a line of its own before the last, or the comment
// would make the line long), or the line asks to keep already.
nlohmann::json answerCodeAction(const nlohmann::json& params, const RequestContext& context);

}  // namespace deadsym

#endif  // DEADSYM_LSP_KEEP_ACTION_H_
