#include "lsp/project_run.h"

#include <string>
#include <utility>

#include "driver/long_switches.h"
#include "driver/run.h"
#include "driver/run_record.h"
#include "lsp/project.h"
#include "lsp/uri.h"
#include "text/output.h"

namespace deadsym {

Finished runProject(const Job& job, RunCache* cache, std::function<bool()> stop) {
  Finished finished;
  // The project's command line is read here rather than at each edit: without a .deadsym it
  // is a walk of the whole folder, which on a folder of 10,000 entries took some 90 ms.
  ProjectArguments project = projectArguments(*job.files, job.folder);
  if (!project.error.empty()) {
    finished.messages.insert({kMessageError, std::move(project.error)});
    return finished;
  }
  finished.ran = true;
  // Read once into the run's command line: the switches, and the sources in their order.
  CommandLine line = parseCommandLine(project.arguments);
  // The runs print nothing, and, as any run with a switch of ours, tell why a file could not
  // be read.
  line.switches.report.quiet = true;
  line.hasLongSwitch = true;
  Snapshot& snapshot = finished.snapshot;
  snapshot.arguments = std::move(project.arguments);
  snapshot.folder = job.folder;
  snapshot.generation = job.generation;
  std::string mistakes;
  Output errors(&mistakes);
  Output nowhere;
  RunOptions options;
  options.files = job.files.get();
  options.errors = &errors;
  options.record = &snapshot;
  options.cache = cache;
  options.stop = std::move(stop);
  const int64_t result = runDeadsym(line, nowhere, options);
  // One file is one name: the absolute one, which the editor's URIs name too (the
  // declarations are named so when they are sorted, after the diagnostics are out).
  renameFiles(snapshot, [&](const std::string& name) { return absoluteName(job.folder, name); });
  const ReportOptions& report = line.switches.report;
  if (result == -2) {
    while (!mistakes.empty() && mistakes.back() == '\n')
      mistakes.pop_back();
    finished.messages.insert(
        {kMessageError, mistakes.empty()
                            ? "deadsym: the project names no source file (.deadsym or *.asm)"
                            : mistakes});
  } else if (report.help || report.version) {
    // The run printed its text and read nothing: an empty result would look like a clean one.
    finished.messages.insert({kMessageError, std::string("deadsym: the project's command line "
                                                         "asks for ") +
                                                 (report.help ? "--help" : "--version") +
                                                 ", which reads no source"});
  }
  for (const UnreadableSource& file : snapshot.unreadable) {
    if (!file.includer.empty()) continue;
    std::string message = "deadsym: cannot open " + file.name;
    if (!file.reason.empty()) message += ": " + file.reason;
    finished.messages.insert({kMessageWarning, message});
  }
  return finished;
}

}  // namespace deadsym
