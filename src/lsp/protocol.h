// The protocol on top of the server: the lifecycle (initialize, shutdown, exit), each method of
// the client's turned into a call of the server, the answers and errors written back, and what
// the server tells the client written as notifications.
#ifndef DEADSYM_LSP_PROTOCOL_H_
#define DEADSYM_LSP_PROTOCOL_H_

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/message_stream.h"
#include "lsp/serve.h"
#include "lsp/server.h"
#include "text/file_system.h"

namespace deadsym {

// Used on the server's thread; the server it owns writes through the same writer from the
// analysis thread.
class Protocol {
 public:
  Protocol(MessageWriter& writer, std::FILE* log, const ServeOptions& options, FileSystem& files);

  // Handles one message; false once `exit` came.
  bool handle(const IncomingMessage& incoming);

  bool shutDown() const { return shutDown_; }
  void settle() { server_.settle(); }

 private:
  bool request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  bool notification(const std::string& method, const nlohmann::json& params);
  void initialize(const nlohmann::json& params);
  void documentNotification(const std::string& method, const nlohmann::json& params);
  void publishDiagnostics(const std::string& path, const std::string& diagnostics);
  void logLine(const char* text);

  MessageWriter& writer_;
  std::FILE* log_;
  ServeOptions options_;
  bool initialized_ = false;
  bool shutDown_ = false;
  Server server_;  // last: its analysis thread goes first
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_PROTOCOL_H_
