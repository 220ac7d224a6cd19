#include "analysis/suppression.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "text/clean.h"
#include "text/encodings.h"
#include "text/glob.h"
#include "text/line_reader.h"
#include "text/match.h"
#include "text/path_names.h"

namespace deadsym {
namespace {

// Both with '/' for '\\'. An empty `wanted` is any file.
bool fileMatches(std::string_view wanted, std::string_view file) {
  if (wanted.empty() || wanted == file) return true;
  return file.size() > wanted.size() && file.substr(file.size() - wanted.size()) == wanted &&
         file[file.size() - wanted.size() - 1] == '/';
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A file part with wildcards matches as a glob does, the whole name or a trailing part of it.
bool entryFileMatches(const KeepEntry& entry, std::string_view file, bool ignoreCase) {
  return hasWildcard(entry.file) ? globMatchesTail(entry.file, file, ignoreCase)
                                 : fileMatches(entry.file, file);
}

// The language types that may stand before a name in EXTERNDEF, EXTERN and PUBLIC lines.
bool isLanguageType(std::string_view word) {
  static constexpr std::string_view kTypes[] = {"C",      "SYSCALL", "STDCALL",
                                                "PASCAL", "FORTRAN", "BASIC"};
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [word](std::string_view type) { return equalsIgnoreCase(word, type); });
}

// The names of 'EXTERNDEF [lang] name:type, [lang] name(alias):type, ...'.
void appendListedNames(std::string_view list, std::vector<std::string>& names) {
  while (!list.empty()) {
    const size_t comma = std::min(list.find(','), list.size());
    std::string_view item = list.substr(0, comma);
    list.remove_prefix(std::min(comma + 1, list.size()));
    std::string_view name = takeWord(item);
    if (isLanguageType(name) && !cleanView(item).empty()) name = takeWord(item);
    name = name.substr(0, std::min(name.find_first_of(":("), name.size()));
    if (!name.empty()) names.emplace_back(name);
  }
}

// Calls `each` with the lines of a line the reader gave: a lone CR ends a line too, as in files
// written on classic Mac OS and by some generators, which would otherwise read as one line.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
  while (true) {
    const size_t cr = text.find('\r');
    if (cr == std::string_view::npos) {
      each(text);
      return;
    }
    each(text.substr(0, cr));
    text.remove_prefix(cr + 1);
  }
}

}  // namespace

bool asksToKeep(std::string_view rawLine) {
  const size_t comment = rawLine.find(';');
  return comment != std::string_view::npos &&
         containsIgnoreCase(rawLine.substr(comment), "deadsym: keep");
}

bool loadKeepFile(FileSystem& files, const std::string& name, std::vector<KeepEntry>& entries) {
  Utf16Files decoded(files, Utf16Files::kDecode);
  LineReader reader(decoded);
  if (!reader.open(name)) return false;
  // Whole lines: a piece of a long line taken for an entry of its own would keep what nobody
  // asked to keep.
  std::string text;
  int64_t lineNumber = 0;
  while (reader.readLine(&text)) {
    forEachLine(text, [&](std::string_view piece) {
      ++lineNumber;
      const std::string_view line = cleanView(piece);
      if (line.empty()) return;
      KeepEntry entry;
      entry.keepFile = name;
      entry.keepLine = lineNumber;
      entry.text = line;
      // The last ':' splits a file from a name or a line: a Windows drive keeps its own.
      const size_t colon = line.rfind(':');
      if (colon == std::string_view::npos || colon == 0) {
        entry.name = line;
      } else {
        entry.file = line.substr(0, colon);
        const std::string_view rest = line.substr(colon + 1);
        if (allDigits(rest)) {
          // A number past any line (it overflows) keeps nothing: the entry is left stale, and the
          // report names it with its place in the keep file.
          if (std::from_chars(rest.data(), rest.data() + rest.size(), entry.line).ec !=
              std::errc()) {
            entry.line = -1;
          }
        } else {
          entry.name = rest;
        }
      }
      entries.push_back(std::move(entry));
    });
  }
  return true;
}

void applyKeepEntries(std::vector<KeepEntry>& entries, Findings& findings, bool ignoreCase) {
  // Entries by the name or the line they keep, and where they name a file without wildcards by
  // that file's last part too (the only part of an item's file it can match): an item is tested
  // against those alone, so that the work grows with the items and the entries, not with their
  // product, even where every module declares the name ('mK.asm:Init' for N modules).
  const auto lastPart = [](std::string_view file) {
    const size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
  };
  // Keys view the entries' texts and the items' names, which stay where they are meanwhile.
  using NameKey = std::pair<std::string_view, std::string_view>;
  using LineKey = std::pair<int64_t, std::string_view>;
  struct KeyHash {
    size_t operator()(const NameKey& key) const {
      return std::hash<std::string_view>()(key.first) * 31 +
             std::hash<std::string_view>()(key.second);
    }
    size_t operator()(const LineKey& key) const {
      return std::hash<int64_t>()(key.first) * 31 + std::hash<std::string_view>()(key.second);
    }
  };
  const auto key = [](const auto& what, std::string_view part) { return std::pair(what, part); };
  std::unordered_multimap<NameKey, KeepEntry*, KeyHash> byName;
  std::unordered_multimap<LineKey, KeepEntry*, KeyHash> byLine;
  std::vector<KeepEntry*> anyName;  // 'extern/**:*'
  for (KeepEntry& entry : entries) {
    entry.file = withForwardSlashes(entry.file);
    const std::string_view part =
        entry.file.empty() || hasWildcard(entry.file) ? std::string_view() : lastPart(entry.file);
    if (entry.name.empty()) {
      byLine.emplace(key(entry.line, part), &entry);
    } else if (entry.name == "*") {
      anyName.push_back(&entry);
    } else {
      byName.emplace(key(std::string_view(entry.name), part), &entry);
    }
  }
  findings.kept = 0;
  for (ReportItem& item : findings.items) {
    const std::string file = withForwardSlashes(item.file);
    const auto keepBy = [&](KeepEntry& entry) {
      if (!entryFileMatches(entry, file, ignoreCase)) return;
      entry.used = true;
      item.kept = true;
    };
    const auto keep = [&](const auto& range) {
      for (auto it = range.first; it != range.second; ++it)
        keepBy(*it->second);
    };
    const std::string_view part = lastPart(file);
    keep(byName.equal_range(key(item.name, {})));
    keep(byLine.equal_range(key(item.line, {})));
    if (!part.empty()) {
      keep(byName.equal_range(key(item.name, part)));
      keep(byLine.equal_range(key(item.line, part)));
    }
    for (KeepEntry* entry : anyName)
      keepBy(*entry);
    if (item.kept) ++findings.kept;
  }
  for (const KeepEntry& entry : entries) {
    if (!entry.used) findings.stale.push_back({entry.keepFile, entry.keepLine, entry.text});
  }
}

namespace {

// An exported name as a linker may write it: in quotes, and decorated as the stdcall
// convention does ('_tstproc@4', 'tstproc@4' for tstproc). The name as written is exported, and
// so is the procedure it decorates.
void addExportedName(std::string_view word, std::vector<std::string>& names) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
    word = word.substr(1, word.size() - 2);
  if (word.empty()) return;
  names.emplace_back(word);
  const size_t at = word.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == word.size() ||
      word.find_first_not_of("0123456789", at + 1) != std::string_view::npos) {
    return;
  }
  std::string_view plain = word.substr(0, at);
  if (plain.size() > 1 && plain.front() == '_') plain.remove_prefix(1);
  names.emplace_back(plain);
}

// '/export NAME' or '/EXPORT:NAME', as the other assemblers' linkers take exports: the name,
// or nothing for another line.
std::string_view slashExport(std::string_view word, std::string_view& rest) {
  if (word.size() < 7 || !equalsIgnoreCase(word.substr(0, 7), "/export")) return {};
  if (word.size() == 7) return takeWord(rest);
  return word[7] == ':' ? word.substr(8) : std::string_view();
}

}  // namespace

DefFileRead loadExports(FileSystem& files, const std::string& name,
                        std::vector<std::string>& names) {
  Utf16Files decoded(files, Utf16Files::kDecode);
  LineReader reader(decoded);
  if (!reader.open(name)) return DefFileRead::kUnreadable;
  bool sawExports = false;
  static constexpr std::string_view kSections[] = {
      "LIBRARY", "NAME", "DESCRIPTION", "STACKSIZE", "HEAPSIZE", "SECTIONS", "VERSION", "IMPORTS"};
  bool inExports = false;
  std::string text;
  while (reader.readLine(&text)) {
    forEachLine(text, [&](std::string_view line) {
      std::string_view rest = cleanView(line);
      std::string_view word = takeWord(rest);
      if (word.empty()) return;
      if (const std::string_view exported = slashExport(word, rest); !exported.empty()) {
        sawExports = true;
        addExportedName(exported, names);
        return;
      }
      if (equalsIgnoreCase(word, "EXPORTS")) {
        inExports = true;
        sawExports = true;
        word = takeWord(rest);  // 'EXPORTS name' on one line
        if (word.empty()) return;
      } else {
        for (std::string_view section : kSections) {
          if (equalsIgnoreCase(word, section)) inExports = false;
        }
      }
      if (!inExports) return;
      const size_t equals = word.find('=');
      addExportedName(equals == std::string_view::npos ? word : word.substr(equals + 1), names);
    });
  }
  return sawExports ? DefFileRead::kRead : DefFileRead::kNoExports;
}

bool loadApiNames(FileSystem& files, const std::string& name, std::vector<std::string>& names) {
  Utf16Files decoded(files, Utf16Files::kDecode);
  LineReader reader(decoded);
  if (!reader.open(name)) return false;
  std::string text;
  while (reader.readLine(&text)) {
    forEachLine(text, [&](std::string_view line) {
      std::string_view rest = cleanView(line);
      const std::string_view word1 = takeWord(rest);
      if (equalsIgnoreCase(word1, "EXTERNDEF") || equalsIgnoreCase(word1, "EXTERN") ||
          equalsIgnoreCase(word1, "EXTRN") || equalsIgnoreCase(word1, "PUBLIC")) {
        appendListedNames(rest, names);
      } else if (equalsIgnoreCase(takeWord(rest), "PROTO")) {
        names.emplace_back(word1);
      }
    });
  }
  return true;
}

bool procExports(std::string_view afterProc) {
  while (!afterProc.empty()) {
    const size_t start = afterProc.find_first_not_of(" \t,");
    if (start == std::string_view::npos) break;
    afterProc.remove_prefix(start);
    const size_t end = std::min(afterProc.find_first_of(" \t,"), afterProc.size());
    const std::string_view word = afterProc.substr(0, end);
    // The parameters follow the attributes: 'x:DWORD'.
    if (word.find(':') != std::string_view::npos) break;
    if (equalsIgnoreCase(word, "EXPORT")) return true;
    afterProc.remove_prefix(end);
  }
  return false;
}

std::vector<std::string> excludeFiles(const std::vector<std::string>& globs, bool ignoreCase,
                                      Findings& findings) {
  if (globs.empty()) return {};
  // Each pattern as it names a file, and as it names the folder of one: './' at its start and
  // a separator at its end say nothing more.
  struct Pattern {
    std::string file;
    std::string folder;
    bool used = false;
  };
  std::vector<Pattern> patterns;
  for (const std::string& glob : globs) {
    std::string_view text = glob;
    while (text.size() > 2 && text[0] == '.' && isFolderSeparator(text[1]))
      text.remove_prefix(2);
    while (text.size() > 1 && isFolderSeparator(text.back()))
      text.remove_suffix(1);
    patterns.push_back({std::string(text), std::string(text) + "/**"});
  }
  // Items come file by file, but a file may come back: each name is matched once.
  std::unordered_map<std::string_view, bool> excluded;
  std::erase_if(findings.items, [&](const ReportItem& item) {
    auto [it, added] = excluded.try_emplace(item.file, false);
    if (added) {
      for (Pattern& pattern : patterns) {
        if (globMatchesTail(pattern.file, item.file, ignoreCase) ||
            globMatchesTail(pattern.folder, item.file, ignoreCase)) {
          pattern.used = true;
          it->second = true;
        }
      }
    }
    return it->second;
  });
  std::vector<std::string> unused;
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (!patterns[i].used) unused.push_back(globs[i]);
  }
  return unused;
}

void referenceExports(const std::vector<std::string>& names, AnalysisState& state) {
  const std::unordered_set<std::string_view> exported(names.begin(), names.end());
  for (SymbolList* list : {&state.found.procsAndLabels, &state.found.globalVars}) {
    for (const Symbol& symbol : *list) {
      if (exported.count(symbol.name) != 0) ++symbol.refCount;
    }
  }
}

}  // namespace deadsym
