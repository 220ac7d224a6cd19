// The server proper, apart from the protocol: the open documents and the project's folder, a run
// asked for after each edit, what the client was last sent of the runs, and the requests
// answered from the last run's snapshot. Its methods are called on the server's thread; what it
// tells the client, it tells from the analysis thread.
#ifndef DEADSYM_LSP_SERVER_H_
#define DEADSYM_LSP_SERVER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "lsp/open_documents.h"
#include "lsp/project_run.h"
#include "lsp/published_files.h"
#include "lsp/scheduler.h"
#include "lsp/snapshot.h"
#include "text/file_system.h"
#include "text/thread_safety.h"

namespace deadsym {

// What the server tells the client, from the analysis thread.
struct ClientNotices {
  // A file's diagnostics, by its absolute name: the list as JSON text.
  std::function<void(const std::string& path, const std::string& diagnostics)> publishDiagnostics;
  // A message about the project (kMessageError, kMessageWarning).
  std::function<void(int type, const std::string& text)> showMessage;
};

class Server {
 public:
  // `files`: where documents not open are read (the disk). `debounce`: how long after an edit
  // a run waits for the next one.
  Server(FileSystem& files, std::chrono::milliseconds debounce, ClientNotices client);

  // The workspace folder (absolute, '/' separated): relative names are read from it.
  void setFolder(std::string folder) { documents_.setFolder(std::move(folder)); }

  // Asks for a run of the project as it stands: once the client is ready, after a save, or a
  // change on the disk.
  void analyse();
  // A document opened, or its whole text changed; then a run. An opened file is sent its list
  // again after the run, changed or not.
  void put(const std::string& path, std::string text, bool opened = false);
  // A document closed: the disk's text stands for it again; then a run.
  void close(const std::string& path);

  // The answer to a request that the last run's snapshot answers; nothing for a method that
  // none does.
  std::optional<nlohmann::json> answer(std::string_view method, const nlohmann::json& params);

  // Waits until the last run asked for is published or dropped.
  void settle() { scheduler_.settle(); }

 private:
  // A run that finished, on the analysis thread: its diagnostics made and published, if it is
  // still current, and its snapshot put in place of the last.
  void take(const Job& job, Finished finished, const Scheduler::IfCurrent& ifCurrent);
  void showMessages(std::set<Shown> messages);
  void publish(const std::set<std::string>& make,
               std::map<std::string, nlohmann::json>& diagnostics,
               std::map<std::string, FileItems>& items, std::set<Shown> messages);
  std::shared_ptr<const Snapshot> snapshot() EXCLUDES(lock_);

  // On the server's thread alone.
  OpenDocuments documents_;
  uint64_t generation_ = 0;
  std::map<std::string, uint64_t> opens_;  // how often each file was opened
  // On the analysis thread alone.
  const ClientNotices client_;
  PublishedFiles published_;
  std::map<std::string, uint64_t> opensSent_;  // the opens whose lists were sent again
  std::set<Shown> shown_;                      // the messages of the last run published
  // Shared: the server's thread answers requests from the snapshot the analysis thread puts.
  Mutex lock_;
  std::shared_ptr<const Snapshot> snapshot_ GUARDED_BY(lock_) = std::make_shared<Snapshot>();
  Scheduler scheduler_;  // last: its thread goes first
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_SERVER_H_
