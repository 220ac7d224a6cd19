// Chosen by the build where nlohmann-json was not found: the tool works, the server does not.
#include "driver/exit_status.h"
#include "lsp/serve.h"

namespace deadsym {

int serveLanguage(std::FILE* /*in*/, std::FILE* /*out*/, std::FILE* log,
                  const ServeOptions& /*options*/) {
  if (log != nullptr) {
    std::fputs(
        "deadsym: this build has no language server (nlohmann-json was not found when it was "
        "built)\n",
        log);
  }
  return exitStatusFor(-2);
}

}  // namespace deadsym
