#include "lsp/handlers.h"

#include <array>

namespace deadsym {

namespace {

// One row per method, {"textDocument/definition", answerDefinition}, each function in a file
// of its own.
constexpr std::array<MethodHandler, 0> kHandlers{};

}  // namespace

std::span<const MethodHandler> snapshotHandlers() {
  return kHandlers;
}

}  // namespace deadsym
