#include "lsp/server.h"

#include <utility>

#include "driver/run_record.h"
#include "lsp/file_diagnostics.h"
#include "lsp/handlers.h"
#include "lsp/json_text.h"
#include "lsp/uri.h"

namespace deadsym {

using Json = nlohmann::json;

Server::Server(FileSystem& files, std::chrono::milliseconds debounce, ClientNotices client)
    : documents_(files),
      client_(std::move(client)),
      scheduler_(debounce, runProject,
                 [this](const Job& job, Finished finished, const Scheduler::IfCurrent& ifCurrent) {
                   take(job, std::move(finished), ifCurrent);
                 }) {}

void Server::analyse() {
  Job job;
  job.generation = ++generation_;
  job.folder = documents_.folder();
  std::shared_ptr<DocumentsOverlay> overlay = documents_.overlay();
  job.openEdits = overlay;
  job.files = std::move(overlay);
  job.opens = opens_;
  scheduler_.ask(std::move(job));
}

void Server::put(const std::string& path, std::string text, bool opened) {
  documents_.put(path, std::move(text));
  if (opened) ++opens_[path];
  analyse();
}

void Server::close(const std::string& path) {
  documents_.remove(path);
  analyse();
}

std::optional<Json> Server::answer(std::string_view method, const Json& params) {
  for (const MethodHandler& handler : snapshotHandlers()) {
    if (handler.method != method) continue;
    const std::shared_ptr<const Snapshot> current = snapshot();
    return handler.handler(params, RequestContext{*current, documents_});
  }
  return std::nullopt;
}

std::shared_ptr<const Snapshot> Server::snapshot() {
  MutexHold hold(lock_);
  return snapshot_;
}

void Server::take(const Job& job, Finished finished, const Scheduler::IfCurrent& ifCurrent) {
  if (!finished.ran) {
    // The project's file cannot be read: it is told, and what was shown stays.
    ifCurrent([&] { showMessages(std::move(finished.messages)); });
    return;
  }
  auto snapshot = std::make_shared<Snapshot>(std::move(finished.snapshot));
  std::map<std::string, FileItems> items = itemsByFile(*snapshot);
  // A file opened since the last run sent is sent its list again.
  for (const auto& [path, opens] : job.opens) {
    uint64_t& sent = opensSent_[path];
    if (sent == opens) continue;
    sent = opens;
    published_.forget(path);
  }
  const std::set<std::string> make = published_.toMake(items, [&](const std::string& path) {
    if (job.openEdits != nullptr) {
      if (const std::optional<uint64_t> edit = job.openEdits->editOf(path))
        return FileStamp{*edit, std::nullopt};
    }
    const std::unique_ptr<InputFile> file = job.files->open(path);
    return FileStamp{0, file != nullptr ? file->version() : std::nullopt};
  });
  auto diagnostics = fileDiagnostics(items, snapshot->rule, *job.files, &make);
  if (!ifCurrent([&] { publish(make, diagnostics, items, std::move(finished.messages)); })) return;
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
  }
}

// Each run finds the project's problems again: a message already on the screen from the last
// run published is not shown once more.
void Server::showMessages(std::set<Shown> messages) {
  for (const Shown& message : messages) {
    if (!shown_.contains(message)) client_.showMessage(message.type, message.text);
  }
  shown_ = std::move(messages);
}

void Server::publish(const std::set<std::string>& make, std::map<std::string, Json>& diagnostics,
                     std::map<std::string, FileItems>& items, std::set<Shown> messages) {
  showMessages(std::move(messages));
  // The client keeps a file's diagnostics until new ones replace them: only the files whose
  // lists were made again are sent, and of those only the ones whose lists changed (a file
  // that has none now and had some is sent an empty list).
  for (const std::string& path : make) {
    const auto list = diagnostics.find(path);
    std::string text = list != diagnostics.end() ? jsonText(list->second) : "[]";
    const auto made = items.find(path);
    if (!published_.sent(path, text, made != items.end() ? std::move(made->second) : FileItems()))
      continue;
    client_.publishDiagnostics(path, text);
  }
}

}  // namespace deadsym
