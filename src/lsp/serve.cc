/*
 * Reads framed messages from `in` and hands each to one Protocol until exit or the end of input,
 * then reports whether shutdown preceded exit.
 */
#include "lsp/serve.h"

#include "lsp/message_stream.h"
#include "lsp/protocol.h"
#include "text/file_system.h"

namespace deadsym {

int serveLanguage(std::FILE* in, std::FILE* out, std::FILE* log, const ServeOptions& options) {
  DiskFileSystem disk(out);
  FileSystem& files = options.files != nullptr ? *options.files : disk;
  MessageWriter writer(out);
  bool exited = false;
  bool shutDown = false;
  {
    Protocol protocol(writer, log, options, files);
    while (true) {
      const IncomingMessage message = readMessage(in);
      if (message.kind == IncomingMessage::kEnd) break;
      // A false return means exit arrived.
      if (!protocol.handle(message)) {
        exited = true;
        break;
      }
    }
    if (options.waitForAnalysis) protocol.settle();
    shutDown = protocol.shutDown();
  }
  // Ending input without exit gives 1 even after shutdown.
  return exited && shutDown ? 0 : 1;
}

}  // namespace deadsym
