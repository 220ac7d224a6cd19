/*
 * Builds the candidate paths for an include name in the assembler's order and returns the first
 * that opens as a file. On POSIX systems, if none does, each candidate is matched again one
 * component at a time against folder listings keyed by their upper-cased names. Listings live in
 * the FoldersRead that read_ shares between copies of the search, and are reached by path and by
 * file identity, so a folder is listed once. findInclude() keeps find()'s answers there, and
 * shortens a found name lexically when the shorter name identifies the same file.
 */
#include "text/path_search.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "text/match.h"
#include "text/path_names.h"

namespace deadsym {
namespace {

// Folders separated by '/': on Windows both separators are understood anyway.
std::string withSlashes(std::string_view path) {
#ifdef _WIN32
  return std::string(path);
#else
  return withForwardSlashes(path);
#endif
}

// An empty folder gives the name alone, and a folder ending in a separator gets no second one: on
// POSIX join('inc\\', 'a.inc') is 'inc/a.inc'.
std::string join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path = withSlashes(dir);
  if (!isFolderSeparator(path.back())) path += '/';
  return path + std::string(name);
}

// `name` with a to z as A to Z: what a case-ignoring match compares.
std::string folded(std::string_view name) {
  std::string result(name);
  for (char& c : result)
    c = upperAscii(c);
  return result;
}

// `path` without the folders that name nothing: 'a/./b' is 'a/b', 'a/x/../b' is 'a/b'. A '..'
// that would climb out of what the path names stays. Separators are '/' and '\\'.
std::string lexicallyNormal(std::string_view path) {
  std::vector<std::string_view> kept;
  const bool rooted = !path.empty() && isFolderSeparator(path.front());
  size_t at = rooted ? 1 : 0;
  // Running up to the size itself also takes the text after the last separator; a trailing
  // separator gives an empty component, which is skipped.
  while (at <= path.size()) {
    size_t end = at;
    while (end < path.size() && !isFolderSeparator(path[end]))
      ++end;
    const std::string_view component = path.substr(at, end - at);
    at = end + 1;
    if (component.empty() || component == ".") continue;
    // A '..' removes the component before it unless none is kept or that one is '..': '../../b'
    // stays as it is.
    if (component == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }
  std::string result = rooted ? std::string(1, path.front()) : std::string();
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) result += '/';
    result += kept[k];
  }
  return result;
}

bool hasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

PathSearch::PathSearch(FileSystem& files, IncludeFolders folders)
    : files_(files), folders_(std::move(folders)) {}

std::string PathSearch::find(std::string_view written, std::string_view includer,
                             std::string_view module) {
  std::string_view name = written;
  if (name.size() >= 2 && ((name.front() == '"' && name.back() == '"') ||
                           (name.front() == '<' && name.back() == '>'))) {
    name = name.substr(1, name.size() - 2);
  }
  // An empty name, as from '""', is not searched; this also keeps name.front() below off an empty
  // view.
  if (name.empty()) return std::string(written);
  const std::string plain = withSlashes(name);
  std::vector<std::string> candidates{plain};
  const bool fromDriveRoot = hasDrive(name) || isFolderSeparator(name.front());
  if (!fromDriveRoot) {
    const size_t slash = includer.find_last_of("/\\");
    if (slash != std::string_view::npos)
      candidates.push_back(join(includer.substr(0, slash), plain));
    const size_t moduleSlash = module.find_last_of("/\\");
    // The module's folder is added only when it differs as text from the includer's, so one folder
    // is not tried twice.
    if (moduleSlash != std::string_view::npos &&
        (slash == std::string_view::npos ||
         module.substr(0, moduleSlash) != includer.substr(0, slash))) {
      candidates.push_back(join(module.substr(0, moduleSlash), plain));
    }
    for (const std::string& dir : folders_.includeDirs)
      candidates.push_back(join(dir, plain));
    for (const std::string& dir : folders_.environmentDirs)
      candidates.push_back(join(dir, plain));
  } else if (!folders_.root.empty()) {
    // 'C:\masm32\x.inc' loses its drive and leading separators and is looked for as 'masm32/x.inc'
    // under the root.
    std::string_view rest = name.substr(hasDrive(name) ? 2 : 0);
    while (!rest.empty() && isFolderSeparator(rest.front()))
      rest.remove_prefix(1);
    candidates.push_back(join(folders_.root, withSlashes(rest)));
  }
  // Every candidate is tried as spelt before any is matched by case, so an exact file in a later
  // folder wins over a case match in an earlier one.
  for (const std::string& candidate : candidates) {
    if (exists(candidate)) return candidate;
  }
#ifndef _WIN32
  for (const std::string& candidate : candidates) {
    std::string matched = matchCase(candidate);
    if (!matched.empty()) return matched;
  }
#endif
  return std::string(written);
}

const PathSearch::Found& PathSearch::findInclude(std::string_view written,
                                                 std::string_view includer,
                                                 std::string_view module) {
  // find() asks about the includer's and the module's folders alone.
  const size_t slash = includer.find_last_of("/\\");
  std::string key(written);
  key.push_back('\0');
  // The '/' before each folder tells an includer at the root, whose folder text is empty, from an
  // includer with no folder at all.
  if (slash != std::string_view::npos) key.append("/").append(includer.substr(0, slash));
  const size_t moduleSlash = module.find_last_of("/\\");
  key.push_back('\0');
  if (moduleSlash != std::string_view::npos) key.append("/").append(module.substr(0, moduleSlash));
  const auto known = read_->found.find(key);
  if (known != read_->found.end()) return known->second;
  std::string name = find(written, includer, module);
  std::optional<FileIdentity> identity = files_.identify(name);
  // Found beside the includer, 'ModernUIDLL/./../Controls/x.asm' is named 'Controls/x.asm',
  // as its user writes it, when that names the same file (a link in the way may not).
  if (identity.has_value()) {
    std::string normal = lexicallyNormal(name);
    if (!normal.empty() && normal != name && files_.identify(normal) == identity)
      name = std::move(normal);
  }
  // Elements of an unordered_map keep their address through later inserts, so the reference
  // returned stays valid while the shared FoldersRead lives.
  return read_->found.emplace(std::move(key), Found{std::move(name), identity}).first->second;
}

std::string PathSearch::locate(std::string_view written) {
  std::string name(written);
  // The name is tried before '\' becomes '/', so on POSIX a file whose name holds a backslash is
  // still found.
  if (exists(name)) return name;
  std::string plain = withSlashes(written);
  if (exists(plain)) return plain;
#ifndef _WIN32
  std::string matched = matchCase(plain);
  if (!matched.empty()) return matched;
#endif
  return name;
}

bool PathSearch::exists(const std::string& path) {
  return files_.identify(path).has_value() && !files_.isFolder(path);
}

std::string PathSearch::matchCase(const std::string& path) {
  std::string result;
  size_t at = 0;
  // Only '/' marks a root: on POSIX, every path given here was built with withSlashes, which
  // leaves no '\'.
  if (!path.empty() && path[0] == '/') {
    result = "/";
    at = 1;
  }
  while (at <= path.size()) {
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string_view component = std::string_view(path).substr(at, end - at);
    at = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      result = join(result, component);
      continue;
    }
    // An empty result means a relative path at its first component, so the working folder '.' is
    // listed.
    const Listing& entries = listing(result.empty() ? "." : result);
    const auto same = entries.find(folded(component));
    if (same == entries.end()) return {};
    // The entry spelt as written, else the first that differs only in case.
    const std::vector<std::string>& spellings = same->second;
    const auto exact = std::find(spellings.begin(), spellings.end(), component);
    // With 'inc/windows.inc' on disk, 'INC/Windows.Inc' finds 'inc' under 'INC', then
    // 'inc/windows.inc' under 'WINDOWS.INC'.
    result = join(result, exact != spellings.end() ? *exact : spellings.front());
  }
  return exists(result) ? result : std::string();
}

const PathSearch::Listing& PathSearch::listing(const std::string& dir) {
  const auto known = read_->byPath.find(dir);
  if (known != read_->byPath.end()) return *known->second;
  const std::optional<FileIdentity> identity = files_.identify(dir);
  Listing* entries = nullptr;
  bool read = false;
  if (identity.has_value()) {
    // try_emplace adds an empty listing the first time an identity is met; when it adds nothing,
    // the folder was read under another path and that listing is shared.
    auto [it, added] = read_->byIdentity.try_emplace(*identity);
    entries = &it->second;
    read = !added;
  } else {
    entries = &read_->unidentified[dir];
  }
  // Entries are appended, so each listing must be read once; the byPath check above keeps an
  // unidentified folder from coming here twice.
  if (!read) {
    for (std::string& entry : files_.list(dir)) {
      std::string key = folded(entry);
      (*entries)[std::move(key)].push_back(std::move(entry));
    }
  }
  read_->byPath.emplace(dir, entries);
  return *entries;
}

}  // namespace deadsym
