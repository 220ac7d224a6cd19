#include "text/glob.h"

#include <algorithm>
#include <cstdint>

#include "text/match.h"
#include "text/path_names.h"

namespace deadsym {
namespace {

// One step of a pattern.
enum class Step : uint8_t {
  kLiteral,     // one character as written
  kSeparator,   // '/' or '\'
  kOne,         // '?'
  kRun,         // '*'
  kAnything,    // '**' not followed by a separator
  kAnyFolders,  // '**' and a separator: nothing, or any run that ends with a separator
};

struct Token {
  Step step = Step::kLiteral;
  char c = 0;
  bool foldCase = false;
};

std::vector<Token> tokensOf(std::string_view pattern, bool ignoreCase, bool anyFoldersFirst) {
  std::vector<Token> tokens;
  if (anyFoldersFirst) tokens.push_back({Step::kAnyFolders});
  // A drive letter names the same drive in either case.
  const bool drive =
      pattern.size() >= 2 && pattern[1] == ':' &&
      ((pattern[0] >= 'a' && pattern[0] <= 'z') || (pattern[0] >= 'A' && pattern[0] <= 'Z'));
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*' && i + 1 < pattern.size() && pattern[i + 1] == '*') {
      ++i;
      if (i + 1 < pattern.size() && isFolderSeparator(pattern[i + 1])) {
        ++i;
        tokens.push_back({Step::kAnyFolders});
      } else {
        tokens.push_back({Step::kAnything});
      }
    } else if (c == '*') {
      tokens.push_back({Step::kRun});
    } else if (c == '?') {
      tokens.push_back({Step::kOne});
    } else if (isFolderSeparator(c)) {
      tokens.push_back({Step::kSeparator});
    } else {
      tokens.push_back({Step::kLiteral, c, ignoreCase || (drive && i == 0)});
    }
  }
  return tokens;
}

// Walks the pattern backwards over a table of "tokens from i on match the name from j on", one
// row at a time: time in the product of the two lengths, whatever the wildcards.
bool tokensMatch(const std::vector<Token>& tokens, std::string_view name) {
  const size_t n = name.size();
  std::vector<uint8_t> next(n + 1, 0);  // the row of token i + 1
  std::vector<uint8_t> row(n + 1, 0);
  next[n] = 1;
  for (size_t i = tokens.size(); i-- > 0;) {
    const Token& t = tokens[i];
    const bool stars =
        t.step == Step::kRun || t.step == Step::kAnything || t.step == Step::kAnyFolders;
    row[n] = static_cast<uint8_t>(stars && next[n] != 0);
    bool later = next[n] != 0;  // for '**': some place from j on is matched by the rest
    bool laterAfterSeparator = false;
    for (size_t j = n; j-- > 0;) {
      const char c = name[j];
      later = later || next[j] != 0;
      laterAfterSeparator = laterAfterSeparator || (isFolderSeparator(c) && next[j + 1] != 0);
      bool matched = false;
      switch (t.step) {
        case Step::kLiteral:
          matched = (t.foldCase ? upperAscii(c) == upperAscii(t.c) : c == t.c) && next[j + 1] != 0;
          break;
        case Step::kSeparator:
          matched = isFolderSeparator(c) && next[j + 1] != 0;
          break;
        case Step::kOne:
          matched = !isFolderSeparator(c) && next[j + 1] != 0;
          break;
        case Step::kRun:
          matched = next[j] != 0 || (!isFolderSeparator(c) && row[j + 1] != 0);
          break;
        case Step::kAnything:
          matched = later;
          break;
        case Step::kAnyFolders:
          matched = next[j] != 0 || laterAfterSeparator;
          break;
      }
      row[j] = static_cast<uint8_t>(matched);
    }
    std::swap(row, next);
  }
  return next[0] != 0;
}

struct Walk {
  FileSystem& files;
  FolderListings& listings;
  const std::vector<Token>& tokens;
  std::set<FileIdentity> seen;  // the folders walked
  std::vector<std::string> found;
};

void walk(Walk& w, const std::string& dir, const std::string& prefix, int depth) {
  // A deeper walk lists more folders into the map, whose entries stay where they are.
  const std::vector<FolderListings::Entry>& entries = w.listings.entriesOf(w.files, dir);
  for (size_t i = 0; i < entries.size(); ++i) {
    const FolderListings::Entry& entry = entries[i];
    const std::string path = prefix + entry.name;
    if (entry.kind == FolderListings::Entry::kFolder) {
      if (depth <= 0) continue;
      if (entry.identity.has_value() && !w.seen.insert(*entry.identity).second) continue;
      walk(w, path, path + "/", depth - 1);
    } else if (entry.kind == FolderListings::Entry::kFile && tokensMatch(w.tokens, path)) {
      w.found.push_back(path);
    }
  }
}

}  // namespace

bool hasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool globMatches(std::string_view pattern, std::string_view name, bool ignoreCase) {
  return tokensMatch(tokensOf(pattern, ignoreCase, false), name);
}

bool globMatchesTail(std::string_view pattern, std::string_view name, bool ignoreCase) {
  return tokensMatch(tokensOf(pattern, ignoreCase, true), name);
}

const std::vector<FolderListings::Entry>& FolderListings::entriesOf(FileSystem& files,
                                                                    const std::string& dir) {
  if (const auto it = listed_.find(dir); it != listed_.end()) return it->second;
  std::vector<Entry> entries;
  const std::string prefix = dir == "." ? "" : (isFolderSeparator(dir.back()) ? dir : dir + "/");
  for (std::string& name : files.list(dir)) {
    Entry entry;
    const std::string path = prefix + name;
    entry.name = std::move(name);
    if (files.isFolder(path)) {
      entry.kind = Entry::kFolder;
      entry.identity = files.identify(path);
    } else if (files.isFifo(path)) {
      entry.kind = Entry::kFifo;
    }
    entries.push_back(std::move(entry));
  }
  return listed_.emplace(dir, std::move(entries)).first->second;
}

std::vector<std::string> expandGlob(FileSystem& files, std::string_view pattern, bool ignoreCase,
                                    FolderListings* listings) {
  if (!hasWildcard(pattern)) return {std::string(pattern)};
  // The folders before the first wildcard are listed as written; below them, as deep as the
  // pattern's separators reach, or as deep as allowed for '**'.
  const size_t wildcard = pattern.find_first_of("*?");
  const size_t base = pattern.substr(0, wildcard).find_last_of("/\\");
  const std::string_view written =
      base == std::string_view::npos ? "" : pattern.substr(0, base + 1);
  const std::string_view rest = pattern.substr(written.size());
  // Folders are opened with '/', which every system takes ('\' only Windows).
  const std::string prefix = withForwardSlashes(written);
  const int depth =
      rest.find("**") != std::string_view::npos
          ? kGlobDepth
          : static_cast<int>(std::count_if(rest.begin(), rest.end(), isFolderSeparator));
  FolderListings own;
  const std::vector<Token> tokens = tokensOf(pattern, ignoreCase, false);
  Walk w{files, listings != nullptr ? *listings : own, tokens, {}, {}};
  const std::string top = prefix.empty() ? "." : prefix;
  if (const std::optional<FileIdentity> identity = files.identify(top)) w.seen.insert(*identity);
  walk(w, top, prefix, depth);
  std::sort(w.found.begin(), w.found.end());
  return std::move(w.found);
}

}  // namespace deadsym
