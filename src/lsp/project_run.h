// One run of the workspace's project, as the server asks for it after edits: the project's
// command line read through the open documents, the analysis, and what the run leaves.
#ifndef DEADSYM_LSP_PROJECT_RUN_H_
#define DEADSYM_LSP_PROJECT_RUN_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "driver/run_cache.h"
#include "lsp/snapshot.h"
#include "text/file_system.h"

namespace deadsym {

class DocumentsOverlay;

// The kinds of the messages a run leaves, numbered as window/showMessage numbers them.
inline constexpr int kMessageError = 1;
inline constexpr int kMessageWarning = 2;

// One run asked for: what it reads, as it stood when asked.
struct Job {
  uint64_t generation = 0;            // the edit it answers
  std::string folder;                 // the workspace folder (absolute, '/' separated)
  std::shared_ptr<FileSystem> files;  // the open documents in front of the disk
  // The same files, asked which texts are open documents' and the edit that put each.
  std::shared_ptr<const DocumentsOverlay> openEdits;
  // Each file the editor has opened, with how many opens it has seen: a client shows a file's
  // list only once the file is open, so the list is sent again after each open. The whole
  // count travels with every run, since a run asked for may be dropped for a later one.
  std::map<std::string, uint64_t> opens;
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();  // when asked
};

// A message to show: its kind and text.
struct Shown {
  int type = 0;
  std::string text;
  auto operator<=>(const Shown&) const = default;
};

// What one run leaves: the snapshot and the messages that tell what went wrong with the
// project. A run dropped as stale takes its messages with it.
struct Finished {
  bool ran = false;  // false when the project's file could not be read: nothing was run
  Snapshot snapshot;
  std::set<Shown> messages;
};

// Runs the project in `job.folder` as `job.files` hold it. `cache`: what the runs before kept
// of the files they read, for this one to repeat and add to; null to keep nothing (the run then
// reads on two threads, as the command line does). `stop` is asked as the run goes: once it
// says true, the run reads no more, and what it leaves is of no use.
Finished runProject(const Job& job, RunCache* cache, std::function<bool()> stop);

}  // namespace deadsym

#endif  // DEADSYM_LSP_PROJECT_RUN_H_
