// The requests answered from the last analysis run (definition, references, document
// symbols, code actions): one function per method, looked up by the server in a table.
#ifndef DEADSYM_LSP_HANDLERS_H_
#define DEADSYM_LSP_HANDLERS_H_

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "lsp/open_documents.h"
#include "lsp/snapshot.h"

namespace deadsym {

// What a handler may read: the last run's snapshot (generation 0, all empty, before the first
// run), and the current texts of files (open documents in front of the disk; its folder() is
// the workspace folder the snapshot's relative names are in).
struct RequestContext {
  const Snapshot& snapshot;
  const OpenDocuments& documents;
};

// Answers the request's `params` with its `result` (null where there is nothing). Runs on the
// server's thread; never throws for bad params: it answers null instead.
using RequestHandler = nlohmann::json (*)(const nlohmann::json& params,
                                          const RequestContext& context);

struct MethodHandler {
  std::string_view method;  // "textDocument/definition", ...
  RequestHandler handler;
};

// The methods answered from a snapshot. A request for a method the server does not handle
// itself is looked up here; one found nowhere gets "method not found".
std::span<const MethodHandler> snapshotHandlers();

}  // namespace deadsym

#endif  // DEADSYM_LSP_HANDLERS_H_
