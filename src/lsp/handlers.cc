#include "lsp/handlers.h"

#include <array>

#include "lsp/keep_action.h"
#include "lsp/navigation.h"

namespace deadsym {

namespace {

// One row per method, {"textDocument/definition", answerDefinition}, each function in a file
// of its own.
constexpr std::array<MethodHandler, 4> kHandlers{{
    {"textDocument/definition", answerDefinition},
    {"textDocument/references", answerReferences},
    {"textDocument/documentSymbol", answerDocumentSymbol},
    {"textDocument/codeAction", answerCodeAction},
}};

}  // namespace

std::span<const MethodHandler> snapshotHandlers() {
  return kHandlers;
}

}  // namespace deadsym
