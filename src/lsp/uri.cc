#include "lsp/uri.h"

#include <vector>

#include "driver/diagnostics.h"

namespace deadsym {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "c:" at the start of `path` (after any slash a URI puts before it).
bool hasDrive(std::string_view path) {
  return path.size() >= 2 && isLetter(path[0]) && path[1] == ':' &&
         (path.size() == 2 || path[2] == '/' || path[2] == '\\');
}

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// "//server/share/..." (or with '\\'): a file on another machine, whose URI names the server
// as its authority. Three slashes or more are one.
bool isUnc(std::string_view path) {
  return path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

}  // namespace

std::optional<std::string> pathFromUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    const char c = uri[i] >= 'A' && uri[i] <= 'Z' ? static_cast<char>(uri[i] + 32) : uri[i];
    if (c != kScheme[i]) return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  // The authority: empty or "localhost" for the files of this machine.
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  rest = rest.substr(slash);
  std::string path;
  if (!host.empty() && host != "localhost") path = "//" + std::string(host);
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size() || hexValue(rest[i + 1]) < 0 || hexValue(rest[i + 2]) < 0)
      return std::nullopt;
    path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
    i += 2;
  }
  // "/c:/x" names "c:/x".
  if (path.size() >= 3 && path[0] == '/' && hasDrive(std::string_view(path).substr(1)))
    path.erase(0, 1);
  return path;
}

std::string uriFromPath(std::string_view path) {
  // The same URIs as the SARIF report's. Among the names absoluteName makes, "//server/share/x"
  // is a UNC name: handed over as Windows writes one, the form that encoder takes for it (from a
  // command line on a POSIX system, "//x" names a file from the root).
  if (isUnc(path)) return uriReference("\\\\" + std::string(path.substr(2)));
  return uriReference(path);
}

std::string absoluteName(std::string_view folder, std::string_view name) {
  std::string joined(name);
  const bool absolute =
      (!joined.empty() && (joined[0] == '/' || joined[0] == '\\')) || hasDrive(joined);
  if (!absolute) joined = std::string(folder) + "/" + joined;
  for (char& c : joined) {
    if (c == '\\') c = '/';
  }
  // The first part ("" before a leading '/', or "c:") stays, and so do the server and the
  // share of a UNC name, which ".." does not go above; "." and "dir/.." go.
  std::vector<std::string_view> parts;
  std::string_view all(joined);
  const bool unc = isUnc(all);
  if (unc) all.remove_prefix(1);
  const size_t root = unc ? 3 : 1;
  size_t at = 0;
  while (at <= all.size()) {
    const size_t end = std::min(all.find('/', at), all.size());
    const std::string_view part = all.substr(at, end - at);
    at = end + 1;
    if (!parts.empty() && (part.empty() || part == ".")) continue;
    if (part == ".." && !parts.empty()) {
      // Above the root is the root.
      if (parts.size() > root) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result = unc ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  if (result.empty() || (parts.size() == 1 && parts[0].empty())) return "/";
  return result;
}

std::string fileNameKey(std::string_view path, bool ignoreCase) {
  std::string key(path);
  if (ignoreCase) {
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

}  // namespace deadsym
