/*
 * Turns each framed message from the client into a call on the server and writes the reply through
 * the shared writer. handle() rejects oversized, headerless or too deeply nested bodies before any
 * parsing, then sends requests to request() and notifications to notification(). request() keeps
 * the lifecycle order: initialize once, then other methods only until shutdown, with unknown ones
 * refused. The server talks back through the two callbacks bound in the constructor, which become
 * publishDiagnostics and showMessage notifications.
 */
#include "lsp/protocol.h"

#include <chrono>
#include <optional>
#include <utility>

#include "driver/version.h"
#include "lsp/json_rpc.h"
#include "lsp/json_text.h"
#include "lsp/uri.h"
#include "text/platform.h"

namespace deadsym {

namespace {

using Json = nlohmann::json;

// Sync kind 1 is full-text sync, which is why documentNotification takes the last change's text as
// the whole document.
Json capabilities() {
  return {{"capabilities",
           {{"textDocumentSync", 1},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
          {"serverInfo", {{"name", "deadsym"}, {"version", kVersion}}}};
}

// The file a document notification names, if it names one.
std::optional<std::string> documentPath(const Json& params) {
  // Each level is checked before it is indexed, because indexing a const json at a missing key is
  // not allowed.
  if (!params.is_object() || !params.contains("textDocument") ||
      !params["textDocument"].is_object())
    return std::nullopt;
  const Json& document = params["textDocument"];
  if (!document.contains("uri") || !document["uri"].is_string()) return std::nullopt;
  return pathFromUri(document["uri"].get<std::string>());
}

}  // namespace

Protocol::Protocol(MessageWriter& writer, std::FILE* log, const ServeOptions& options,
                   FileSystem& files)
    : writer_(writer),
      log_(log),
      options_(options),
      server_(files, std::chrono::milliseconds(options.debounceMilliseconds),
              ClientNotices{[this](const std::string& path, const std::string& diagnostics) {
                              // Called by the server, from its analysis thread, with the list
                              // already dumped as JSON text.
                              publishDiagnostics(path, diagnostics);
                            },
                            [this](int type, const std::string& text) {
                              writer_.write(notificationMessage(
                                  "window/showMessage", {{"type", type}, {"message", text}}));
                            }}) {}

bool Protocol::handle(const IncomingMessage& incoming) {
  if (options_.waitForAnalysis) server_.settle();
  // The body was not read, so no id is known and the error goes out with a null id.
  if (incoming.kind == IncomingMessage::kTooLong) {
    logLine("a message longer than the limit was read past");
    writer_.write(
        errorMessage(nullptr, kInvalidRequest, "the message is longer than the server reads"));
    return true;
  }
  // No reply is written here: without a usable length there is no message to answer, only a log
  // line.
  if (incoming.kind == IncomingMessage::kNoLength) {
    logLine("a header without a usable Content-Length was read past; reading on at the next");
    return true;
  }
  // The depth is checked on the raw text before parseMessage, so the parser never sees a body
  // nested past kDeepestNesting.
  if (nestsTooDeep(incoming.body)) {
    logLine("a message nesting arrays and objects too deep was read past");
    writer_.write(errorMessage(
        nullptr, kParseError,
        "the message nests arrays and objects deeper than " + std::to_string(kDeepestNesting)));
    return true;
  }
  const Json message = parseMessage(incoming.body);
  switch (kindOf(message)) {
    case MessageKind::kNotJson:
      writer_.write(errorMessage(nullptr, kParseError, "the message is not JSON"));
      return true;
    case MessageKind::kInvalid:
      writer_.write(
          errorMessage(idOf(message), kInvalidRequest, "not a JSON-RPC request or notification"));
      return true;
    // Replies from the client are read and dropped.
    case MessageKind::kReply:
      return true;
    case MessageKind::kRequest:
      return request(message["id"], message["method"].get<std::string>(), paramsOf(message));
    case MessageKind::kNotification:
      return notification(message["method"].get<std::string>(), paramsOf(message));
  }
  // Reached only for a kind value the switch does not name; the loop carries on.
  return true;
}

bool Protocol::request(const Json& id, const std::string& method, const Json& params) {
  // Checked before the initialized and shutdown tests, so a second initialize is always refused as
  // already received, even after shutdown.
  if (method == "initialize") {
    if (initialized_) {
      writer_.write(errorMessage(id, kInvalidRequest, "initialize was already received"));
      return true;
    }
    initialize(params);
    writer_.write(resultMessage(id, capabilities()));
    return true;
  }
  // Until initialize, every request, shutdown included, gets kServerNotInitialized.
  if (!initialized_) {
    writer_.write(errorMessage(id, kServerNotInitialized, "the server is not initialized"));
    return true;
  }
  if (shutDown_) {
    writer_.write(errorMessage(id, kInvalidRequest, "the server is shut down"));
    return true;
  }
  // After this, every request but initialize is refused and notifications other than exit are
  // dropped.
  if (method == "shutdown") {
    shutDown_ = true;
    writer_.write(resultMessage(id, nullptr));
    return true;
  }
  // A method the server gives no answer for falls through to kMethodNotFound.
  if (std::optional<Json> answer = server_.answer(method, params)) {
    writer_.write(resultMessage(id, std::move(*answer)));
    return true;
  }
  writer_.write(errorMessage(id, kMethodNotFound, "unknown method " + method));
  return true;
}

bool Protocol::notification(const std::string& method, const Json& params) {
  // Exit ends the loop in any state, even before initialize.
  if (method == "exit") return false;
  if (!initialized_ || shutDown_) return true;  // notifications are dropped until then
  // Both ask for a new run of the whole project.
  if (method == "initialized" || method == "workspace/didChangeWatchedFiles") {
    server_.analyse();
  } else if (method == "textDocument/didOpen" || method == "textDocument/didChange" ||
             method == "textDocument/didClose" || method == "textDocument/didSave") {
    documentNotification(method, params);
  }
  // $/cancelRequest and other notifications: requests are answered as they come, so there is
  // nothing left to cancel; the rest is not ours.
  return true;
}

// The folder is taken from rootUri, else the first workspace folder's uri, else rootPath, which is
// a plain path and is not decoded as a URI.
void Protocol::initialize(const Json& params) {
  initialized_ = true;
  std::optional<std::string> folder;
  if (params.is_object()) {
    if (params.contains("rootUri") && params["rootUri"].is_string())
      folder = pathFromUri(params["rootUri"].get<std::string>());
    const auto it = params.find("workspaceFolders");
    if (!folder && it != params.end() && it->is_array() && !it->empty() && (*it)[0].is_object() &&
        (*it)[0].contains("uri") && (*it)[0]["uri"].is_string())
      folder = pathFromUri((*it)[0]["uri"].get<std::string>());
    if (!folder && params.contains("rootPath") && params["rootPath"].is_string())
      folder = params["rootPath"].get<std::string>();
  }
  if (!folder) {
    // A client on a single file names no folder: the project is the working folder's.
    folder =
        options_.folderWithoutWorkspace.empty() ? workingFolder() : options_.folderWithoutWorkspace;
  }
  // An empty folder becomes "."; any other is made absolute against "/".
  server_.setFolder(folder->empty() ? "." : absoluteName("/", *folder));
}

// A notification that changes nothing the runs read (no usable document, no text) asks for no
// run.
void Protocol::documentNotification(const std::string& method, const Json& params) {
  // A notification naming no document, or a uri pathFromUri gives no path for, changes nothing and
  // asks for no run.
  const std::optional<std::string> path = documentPath(params);
  if (!path) return;
  if (method == "textDocument/didOpen") {
    const Json& document = params["textDocument"];
    if (!document.contains("text") || !document["text"].is_string()) return;
    // Only didOpen passes true as the third argument of put.
    server_.put(*path, document["text"].get<std::string>(), true);
  } else if (method == "textDocument/didChange") {
    const auto changes = params.find("contentChanges");
    // A missing or empty change list, or a last change without a text string, is dropped without a
    // run.
    if (changes == params.end() || !changes->is_array() || changes->empty()) return;
    // Full sync: the last change holds the whole text.
    const Json& last = changes->back();
    if (!last.is_object() || !last.contains("text") || !last["text"].is_string()) return;
    server_.put(*path, last["text"].get<std::string>());
  } else if (method == "textDocument/didClose") {
    server_.close(*path);
  } else {
    server_.analyse();  // didSave: the file on the disk is now the document's text
  }
}

// The dumped list is spliced in as it stands, and the uri is escaped by jsonText, so no JSON value
// is built for the message.
void Protocol::publishDiagnostics(const std::string& path, const std::string& diagnostics) {
  // The list is written as the server made it, in the place the library would write it.
  writer_.write(
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":)" +
      diagnostics + R"(,"uri":)" + jsonText(uriFromPath(path)) + "}}");
}

// With no log file the line is dropped; each line is prefixed with "deadsym: ".
void Protocol::logLine(const char* text) {
  if (log_ != nullptr) std::fprintf(log_, "deadsym: %s\n", text);
}

}  // namespace deadsym
