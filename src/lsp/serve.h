// `deadsym --lsp`: a language server over a pair of streams (standard input and output for
// the program), speaking JSON-RPC 2.0 in Content-Length frames.
#ifndef DEADSYM_LSP_SERVE_H_
#define DEADSYM_LSP_SERVE_H_

#include <cstdio>
#include <string>

#include "text/file_system.h"

namespace deadsym {

// What the server is told besides its streams. The defaults are those of the program.
struct ServeOptions {
  // Where files are read: null for the disk. Must outlive the server.
  FileSystem* files = nullptr;
  // How long after an edit the analysis waits for the next one before it runs, in
  // milliseconds: typing runs it once per pause, not once per key.
  int debounceMilliseconds = 40;
  // Whether each message waits until the analysis asked for before it has published: the
  // order of everything written is then that of the input, as tests and replays need.
  bool waitForAnalysis = false;
  // The folder of the project when the client names none (an editor on a single file): empty
  // for the working folder.
  std::string folderWithoutWorkspace;
};

// Serves requests from `in` until `exit` or the end of the input, answering on `out` (nothing
// else is ever written there) and logging to `log` (may be null). Returns the exit status: 0
// after shutdown then exit, 1 when the input ends or exit comes without shutdown. A build
// without the server (nlohmann-json missing) says so on `log` and returns the status of a
// mistake on the command line (254; -2 on Windows).
int serveLanguage(std::FILE* in, std::FILE* out, std::FILE* log, const ServeOptions& options = {});

}  // namespace deadsym

#endif  // DEADSYM_LSP_SERVE_H_
