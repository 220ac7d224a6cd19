// Going from a name to where it is declared and used, and the outline of a file, answered from
// the declarations of the last run and the files' current texts, matched as the run matches
// names.
#ifndef DEADSYM_LSP_NAVIGATION_H_
#define DEADSYM_LSP_NAVIGATION_H_

#include <nlohmann/json.hpp>

#include "lsp/handlers.h"

namespace deadsym {

// textDocument/definition: the declarations of the name under the cursor, as Locations. A
// local of the procedure the cursor stands in goes before any global, procedure or label of
// the name; outside a procedure the locals are not looked at. Null for no name, or one the run
// did not declare.
nlohmann::json answerDefinition(const nlohmann::json& params, const RequestContext& context);

// textDocument/references: every line of the run's files that references that name as the
// run counts references (a local: the lines of its procedure), each once, with the
// declarations first when params.context.includeDeclaration is true.
nlohmann::json answerReferences(const nlohmann::json& params, const RequestContext& context);

// textDocument/documentSymbol: the file's procedures (Function), labels (Constant: a label
// names a fixed address) and globals (Variable), with the labels and locals (Variable) of a
// procedure as its children. The anonymous labels '@@' are left out.
nlohmann::json answerDocumentSymbol(const nlohmann::json& params, const RequestContext& context);

}  // namespace deadsym

#endif  // DEADSYM_LSP_NAVIGATION_H_
