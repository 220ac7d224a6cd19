#include "lsp/serve.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/version.h"
#include "lsp/file_diagnostics.h"
#include "lsp/handlers.h"
#include "lsp/message_stream.h"
#include "lsp/open_documents.h"
#include "lsp/project_run.h"
#include "lsp/published_files.h"
#include "lsp/snapshot.h"
#include "lsp/uri.h"
#include "text/output.h"
#include "text/platform.h"
#include "text/thread_safety.h"

namespace deadsym {

namespace {

using Json = nlohmann::json;

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kServerNotInitialized = -32002;

// Text from files and clients may hold any bytes: invalid UTF-8 goes out as U+FFFD rather
// than stopping the message.
std::string dump(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The analysis thread and what the server's thread shares with it.
class Analysis {
 public:
  Analysis(MessageWriter& writer, std::chrono::milliseconds debounce)
      : writer_(writer), debounce_(debounce), thread_([this] { work(); }) {}
  ~Analysis() {
    {
      MutexHold hold(lock_);
      stopping_ = true;
    }
    latest_ = kStopping;
    wake_.notify_all();
    thread_.join();
  }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  // Asks for a run; one asked for before and not begun is dropped, one under way will not be
  // published.
  void ask(Job job) {
    {
      MutexHold hold(lock_);
      asked_ = job.generation;
      latest_ = job.generation;
      pending_ = std::move(job);
    }
    wake_.notify_all();
  }

  // Waits until the last run asked for is published or dropped.
  void settle() {
    MutexHold hold(lock_);
    wake_.wait(hold.unique(), [&]() REQUIRES(lock_) { return answered_ >= asked_; });
  }

  std::shared_ptr<const Snapshot> snapshot() {
    MutexHold hold(lock_);
    return snapshot_;
  }

 private:
  void work() {
    while (true) {
      Job job;
      {
        MutexHold hold(lock_);
        wake_.wait(hold.unique(), [&]() REQUIRES(lock_) { return stopping_ || pending_; });
        if (stopping_) return;
        // Edits in quick succession make one run: wait until they pause, counted from the
        // last edit (which may have come while the last run was under way).
        while (!stopping_) {
          const uint64_t seen = pending_->generation;
          wake_.wait_until(hold.unique(), pending_->at + debounce_, [&]() REQUIRES(lock_) {
            return stopping_ || pending_->generation != seen;
          });
          if (pending_->generation == seen) break;
        }
        if (stopping_) return;
        job = std::move(*pending_);
        pending_.reset();
      }
      // A run that a newer edit makes stale stops where it stands: its answer would be dropped,
      // and the run that answers the newer edit waits for it.
      // The first run reads the project as the command line does (on two threads, keeping
      // nothing), so that the first diagnostics come soon; the runs after it keep what they
      // read, on one thread.
      const bool cached = cacheInUse_;
      Finished finished =
          runProject(job, cached ? &cache_ : nullptr, [&] { return latest_ != job.generation; });
      cacheInUse_ = true;
      if (latest_ != job.generation) continue;  // stale: no diagnostics are made for it
      if (!finished.ran) {
        // The project's file cannot be read: it is told, and what was shown stays.
        {
          MutexHold hold(lock_);
          if (asked_ != job.generation || stopping_) continue;
          showMessages(std::move(finished.messages));
          answered_ = job.generation;
        }
        wake_.notify_all();
        continue;
      }
      auto snapshot = std::make_shared<Snapshot>(std::move(finished.snapshot));
      std::map<std::string, FileItems> items = itemsByFile(*snapshot);
      const std::set<std::string> make = published_.toMake(items, [&](const std::string& path) {
        const auto open = job.openEdits.find(path);
        if (open != job.openEdits.end()) return FileStamp{open->second, std::nullopt};
        const std::unique_ptr<InputFile> file = job.files->open(path);
        return FileStamp{0, file != nullptr ? file->version() : std::nullopt};
      });
      auto diagnostics = fileDiagnostics(items, snapshot->rule, *job.files, &make);
      {
        MutexHold hold(lock_);
        // A newer edit makes this run's answer stale: the next run publishes.
        if (asked_ != job.generation || stopping_) continue;
        publish(make, diagnostics, items, std::move(finished.messages));
      }
      // The diagnostics are out; the records navigation needs are sorted after them, and until
      // then requests are answered from the last snapshot.
      sortDeclarations(snapshot->declarations,
                       [&](const std::string& name) { return absoluteName(job.folder, name); });
      // The snapshot this run replaces: a project's records take some 15 ms to free, which
      // requests need not wait for.
      std::shared_ptr<const Snapshot> replaced;
      {
        MutexHold hold(lock_);
        replaced = std::exchange(snapshot_, std::move(snapshot));
        answered_ = job.generation;
        // The first run is then made again at once, to fill the cache, so that the runs after
        // edits read the edited files alone. It publishes nothing new; an edit meanwhile stops
        // it, and the edit's run keeps what it did not.
        if (!cached && !pending_ && !stopping_) {
          job.at = {};
          pending_ = std::move(job);
        }
      }
      wake_.notify_all();
    }
  }

  // Each run finds the project's problems again: a message already on the screen from the last
  // run published is not shown once more.
  void showMessages(std::set<Shown> messages) REQUIRES(lock_) {
    for (const Shown& message : messages) {
      if (!shown_.contains(message)) showMessage(message.type, message.text);
    }
    shown_ = std::move(messages);
  }

  void publish(const std::set<std::string>& make, std::map<std::string, Json>& diagnostics,
               std::map<std::string, FileItems>& items, std::set<Shown> messages) REQUIRES(lock_) {
    showMessages(std::move(messages));
    // The client keeps a file's diagnostics until new ones replace them: only the files whose
    // lists were made again are sent, and of those only the ones whose lists changed (a file
    // that has none now and had some is sent an empty list).
    for (const std::string& path : make) {
      const auto list = diagnostics.find(path);
      std::string text = list != diagnostics.end() ? dump(list->second) : "[]";
      const auto made = items.find(path);
      if (!published_.sent(path, text, made != items.end() ? std::move(made->second) : FileItems()))
        continue;
      // The list is written as dumped, in the place the library would write it.
      writer_.write(
          R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":)" +
          text + R"(,"uri":)" + dump(uriFromPath(path)) + "}}");
    }
  }

  void showMessage(int type, const std::string& text) {
    writer_.write(dump({{"jsonrpc", "2.0"},
                        {"method", "window/showMessage"},
                        {"params", {{"type", type}, {"message", text}}}}));
  }

  MessageWriter& writer_;
  const std::chrono::milliseconds debounce_;
  Mutex lock_;
  std::condition_variable wake_;
  bool stopping_ GUARDED_BY(lock_) = false;
  std::optional<Job> pending_ GUARDED_BY(lock_);
  uint64_t asked_ GUARDED_BY(lock_) = 0;
  uint64_t answered_ GUARDED_BY(lock_) = 0;
  std::shared_ptr<const Snapshot> snapshot_ GUARDED_BY(lock_) = std::make_shared<Snapshot>();
  // The last run asked for, or kStopping: read by a run under way, without the lock, to stop
  // once it is stale.
  static constexpr uint64_t kStopping = UINT64_MAX;
  std::atomic<uint64_t> latest_{0};
  PublishedFiles published_;  // on the analysis thread alone
  // What the runs keep of each file they read, for the runs after them: after an edit, only
  // the edited file is read again. On the analysis thread alone.
  RunCache cache_;
  bool cacheInUse_ = false;                  // the first run made, on the analysis thread alone
  std::set<Shown> shown_ GUARDED_BY(lock_);  // the messages of the last run published
  std::thread thread_;                       // last: started once everything above is made
};

// The server's own state: the lifecycle, the documents, the project.
class Server {
 public:
  Server(MessageWriter& writer, std::FILE* log, const ServeOptions& options, FileSystem& files)
      : writer_(writer),
        log_(log),
        options_(options),
        documents_(files),
        analysis_(writer, std::chrono::milliseconds(options.debounceMilliseconds)) {}

  // Handles one message; false once `exit` came.
  bool handle(const IncomingMessage& incoming) {
    if (options_.waitForAnalysis) analysis_.settle();
    if (incoming.kind == IncomingMessage::kTooLong) {
      logLine("a message longer than the limit was read past");
      respondError(nullptr, kInvalidRequest, "the message is longer than the server reads");
      return true;
    }
    if (incoming.kind == IncomingMessage::kNoLength) {
      logLine("a header without Content-Length was read past");
      return true;
    }
    const Json message = Json::parse(incoming.body, nullptr, false);
    if (message.is_discarded()) {
      respondError(nullptr, kParseError, "the message is not JSON");
      return true;
    }
    const bool hasId = message.is_object() && message.contains("id");
    const Json id = hasId ? message["id"] : Json();
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string() ||
        (hasId && !id.is_string() && !id.is_number_integer())) {
      // A response from the client (to nothing we asked) is passed over.
      if (message.is_object() && hasId && (message.contains("result") || message.contains("error")))
        return true;
      respondError(hasId && (id.is_string() || id.is_number_integer()) ? id : Json(),
                   kInvalidRequest, "not a JSON-RPC request or notification");
      return true;
    }
    const std::string method = message["method"];
    const Json params = message.contains("params") ? message["params"] : Json::object();
    return hasId ? request(id, method, params) : notification(method, params);
  }

  bool shutDown() const { return shutDown_; }
  void settle() { analysis_.settle(); }

 private:
  bool request(const Json& id, const std::string& method, const Json& params) {
    if (method == "initialize") {
      if (initialized_) {
        respondError(id, kInvalidRequest, "initialize was already received");
        return true;
      }
      initialize(params);
      respond(id, capabilities());
      return true;
    }
    if (!initialized_) {
      respondError(id, kServerNotInitialized, "the server is not initialized");
      return true;
    }
    if (shutDown_) {
      respondError(id, kInvalidRequest, "the server is shut down");
      return true;
    }
    if (method == "shutdown") {
      shutDown_ = true;
      respond(id, nullptr);
      return true;
    }
    for (const MethodHandler& handler : snapshotHandlers()) {
      if (handler.method != method) continue;
      const std::shared_ptr<const Snapshot> snapshot = analysis_.snapshot();
      respond(id, handler.handler(params, RequestContext{*snapshot, documents_}));
      return true;
    }
    respondError(id, kMethodNotFound, "unknown method " + method);
    return true;
  }

  bool notification(const std::string& method, const Json& params) {
    if (method == "exit") return false;
    if (!initialized_ || shutDown_) return true;  // notifications are dropped until then
    if (method == "initialized") {
      analyse();
      return true;
    }
    if (method == "textDocument/didOpen" || method == "textDocument/didChange" ||
        method == "textDocument/didClose" || method == "textDocument/didSave") {
      if (edit(method, params)) analyse();
      return true;
    }
    if (method == "workspace/didChangeWatchedFiles") analyse();
    // $/cancelRequest and other notifications: requests are answered as they come, so there is
    // nothing left to cancel; the rest is not ours.
    return true;
  }

  void initialize(const Json& params) {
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
      folder = options_.folderWithoutWorkspace.empty() ? workingFolder()
                                                       : options_.folderWithoutWorkspace;
    }
    documents_.setFolder(folder->empty() ? "." : absoluteName("/", *folder));
  }

  static Json capabilities() {
    return {{"capabilities",
             {{"textDocumentSync", 1},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"documentSymbolProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
            {"serverInfo", {{"name", "deadsym"}, {"version", kVersion}}}};
  }

  // Applies a document notification; false when it changes nothing the runs read.
  bool edit(const std::string& method, const Json& params) {
    if (!params.is_object() || !params.contains("textDocument") ||
        !params["textDocument"].is_object())
      return false;
    const Json& document = params["textDocument"];
    if (!document.contains("uri") || !document["uri"].is_string()) return false;
    const std::optional<std::string> path = pathFromUri(document["uri"].get<std::string>());
    if (!path) return false;
    if (method == "textDocument/didOpen") {
      if (!document.contains("text") || !document["text"].is_string()) return false;
      documents_.put(*path, document["text"].get<std::string>());
      documentEdits_[*path] = ++edits_;
    } else if (method == "textDocument/didChange") {
      const auto changes = params.find("contentChanges");
      if (changes == params.end() || !changes->is_array() || changes->empty()) return false;
      // Full sync: the last change holds the whole text.
      const Json& last = changes->back();
      if (!last.is_object() || !last.contains("text") || !last["text"].is_string()) return false;
      documents_.put(*path, last["text"].get<std::string>());
      documentEdits_[*path] = ++edits_;
    } else if (method == "textDocument/didClose") {
      documents_.remove(*path);
      documentEdits_.erase(*path);
    }
    return true;
  }

  void analyse() {
    Job job;
    job.generation = ++generation_;
    job.folder = documents_.folder();
    job.files = documents_.overlay();
    job.openEdits = documentEdits_;
    analysis_.ask(std::move(job));
  }

  void respond(const Json& id, Json result) {
    writer_.write(dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
  }

  void respondError(const Json& id, int code, const std::string& text) {
    writer_.write(
        dump({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}}));
  }

  void logLine(const char* text) {
    if (log_ != nullptr) std::fprintf(log_, "deadsym: %s\n", text);
  }

  MessageWriter& writer_;
  std::FILE* log_;
  ServeOptions options_;
  OpenDocuments documents_;
  bool initialized_ = false;
  bool shutDown_ = false;
  uint64_t generation_ = 0;
  std::map<std::string, uint64_t> documentEdits_;  // each open document's last edit
  uint64_t edits_ = 0;
  Analysis analysis_;  // last: its thread goes first
};

}  // namespace

int serveLanguage(std::FILE* in, std::FILE* out, std::FILE* log, const ServeOptions& options) {
  DiskFileSystem disk(out);
  FileSystem& files = options.files != nullptr ? *options.files : disk;
  MessageWriter writer(out);
  bool exited = false;
  bool shutDown = false;
  {
    Server server(writer, log, options, files);
    while (true) {
      const IncomingMessage message = readMessage(in);
      if (message.kind == IncomingMessage::kEnd) break;
      if (!server.handle(message)) {
        exited = true;
        break;
      }
    }
    if (options.waitForAnalysis) server.settle();
    shutDown = server.shutDown();
  }
  return exited && shutDown ? 0 : 1;
}

}  // namespace deadsym
