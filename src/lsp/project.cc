#include "lsp/project.h"

#include <algorithm>
#include <optional>
#include <set>

#include "lsp/uri.h"
#include "text/encodings.h"
#include "text/match.h"

namespace deadsym {

namespace {

// Adds the `.asm` files under `dir` (relative to the folder; "" for the folder itself), once
// per folder: `seen` holds the identities of the folders read so far. A link back to an
// ancestor leads to a folder already read and is passed over; without that, two such links
// would double the names at every level. The depth bounds the walk where a folder's identity
// cannot be told.
void addSources(FileSystem& files, const std::string& root, const std::string& dir,
                std::vector<std::string>& into, std::set<FileIdentity>& seen, int depth) {
  constexpr int kDeepest = 64;
  if (depth > kDeepest) return;
  const std::string folder = absoluteName(root, dir.empty() ? "." : dir);
  if (const std::optional<FileIdentity> identity = files.identify(folder)) {
    if (!seen.insert(*identity).second) return;
  }
  std::vector<std::string> names = files.list(folder);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.empty() || name == "." || name == "..") continue;
    std::string relative = dir;
    if (!relative.empty()) relative += '/';
    relative += name;
    if (files.isFolder(absoluteName(root, relative))) {
      if (name[0] != '.') addSources(files, root, relative, into, seen, depth + 1);
    } else if (name.size() > 4 && !name.starts_with(".#") &&
               equalsIgnoreCase(std::string_view(name).substr(name.size() - 4), ".asm")) {
      // '.#x.asm' is the lock an editor (Emacs) holds on x.asm while it is changed, no source.
      // A FIFO is passed over, as globs pass it over: the run would wait on it for a writer.
      if (!files.isFifo(absoluteName(root, relative))) into.push_back(relative);
    }
  }
}

}  // namespace

std::vector<std::string> argumentsOf(std::string_view text) {
  std::vector<std::string> arguments;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    if (!line.empty()) arguments.emplace_back(line);
  }
  return arguments;
}

ProjectArguments projectArguments(FileSystem& files, const std::string& folder) {
  ProjectArguments project;
  const std::string name = absoluteName(folder, ".deadsym");
  if (files.identify(name).has_value()) {
    if (files.isFifo(name)) {
      // Opening it would wait for a writer, and the server with it, to the end of the session.
      project.error =
          "deadsym: cannot read " + name + ": it is a FIFO, which the server does not wait on";
    } else if (Utf16Files decoded(files, Utf16Files::kDecode);
               const std::optional<std::string> text = readWholeFile(decoded, name)) {
      // Saved by Notepad or PowerShell: in UTF-16, decoded, or with a UTF-8 byte-order mark.
      std::string_view arguments = *text;
      if (arguments.starts_with("\xEF\xBB\xBF")) arguments.remove_prefix(3);
      project.arguments = argumentsOf(arguments);
    } else {
      project.error = "deadsym: cannot read " + name + ": " + files.whyNotOpened(name);
    }
    return project;
  }
  project.arguments.emplace_back("--masm");
  std::set<FileIdentity> seen;
  addSources(files, folder, "", project.arguments, seen, 0);
  return project;
}

}  // namespace deadsym
