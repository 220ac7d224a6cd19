#include "analysis/suppression.h"

#include <unordered_set>

#include "text/clean.h"
#include "text/line_reader.h"
#include "text/match.h"

namespace deadsym {
namespace {

std::string withSlashes(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

bool fileMatches(std::string_view wanted, std::string_view file) {
  if (wanted.empty()) return true;
  const std::string a = withSlashes(wanted);
  const std::string b = withSlashes(file);
  if (a == b) return true;
  return b.size() > a.size() && b.compare(b.size() - a.size(), a.size(), a) == 0 &&
         b[b.size() - a.size() - 1] == '/';
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool matches(const KeepEntry& entry, const ReportItem& item) {
  if (!fileMatches(entry.file, item.file)) return false;
  return entry.name.empty() ? item.line == entry.line : item.name == entry.name;
}

}  // namespace

bool asksToKeep(std::string_view rawLine) {
  const size_t comment = rawLine.find(';');
  return comment != std::string_view::npos &&
         containsIgnoreCase(rawLine.substr(comment), "deadsym: keep");
}

bool loadKeepFile(FileSystem& files, const std::string& name, std::vector<KeepEntry>& entries) {
  LineReader reader(files);
  if (!reader.open(name)) return false;
  std::string_view text;
  int64_t lineNumber = 0;
  while (reader.read(kSourceReadLimit, &text)) {
    ++lineNumber;
    const std::string_view line = cleanView(text);
    if (line.empty()) continue;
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
        entry.line = std::stoll(std::string(rest));
      } else {
        entry.name = rest;
      }
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

void applyKeepEntries(std::vector<KeepEntry>& entries, Findings& findings) {
  for (ReportItem& item : findings.items) {
    for (KeepEntry& entry : entries) {
      if (!matches(entry, item)) continue;
      entry.used = true;
      item.kept = true;
    }
  }
  findings.kept = 0;
  for (const ReportItem& item : findings.items) {
    if (item.kept) ++findings.kept;
  }
  for (const KeepEntry& entry : entries) {
    if (!entry.used) findings.stale.push_back({entry.keepFile, entry.keepLine, entry.text});
  }
}

bool loadExports(FileSystem& files, const std::string& name, std::vector<std::string>& names) {
  LineReader reader(files);
  if (!reader.open(name)) return false;
  static constexpr std::string_view kSections[] = {
      "LIBRARY", "NAME", "DESCRIPTION", "STACKSIZE", "HEAPSIZE", "SECTIONS", "VERSION", "IMPORTS"};
  bool inExports = false;
  std::string_view text;
  while (reader.read(kSourceReadLimit, &text)) {
    std::string_view rest = cleanView(text);
    std::string_view word = takeWord(rest);
    if (word.empty()) continue;
    if (equalsIgnoreCase(word, "EXPORTS")) {
      inExports = true;
      word = takeWord(rest);  // 'EXPORTS name' on one line
      if (word.empty()) continue;
    } else {
      for (std::string_view section : kSections) {
        if (equalsIgnoreCase(word, section)) inExports = false;
      }
    }
    if (!inExports) continue;
    const size_t equals = word.find('=');
    names.emplace_back(equals == std::string_view::npos ? word : word.substr(equals + 1));
  }
  return true;
}

void referenceExports(const std::vector<std::string>& names, AnalysisState& state) {
  const std::unordered_set<std::string_view> exported(names.begin(), names.end());
  for (SymbolList* list : {&state.procsAndLabels, &state.globalVars}) {
    for (auto& symbol : *list) {
      if (exported.count(symbol->name) != 0) ++symbol->refCount;
    }
  }
}

}  // namespace deadsym
