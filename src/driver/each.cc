#include "driver/each.h"

#include <algorithm>

namespace deadsym {
namespace {

constexpr std::string_view kCommandLine = "(command line)";

// The report's sections, in their order: procedures and labels, globals, locals.
int sectionOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::kGlobal:
      return 1;
    case ItemKind::kLocal:
      return 2;
    default:
      return 0;
  }
}

bool readInPassOne(const SourceFile& entry) {
  return !entry.name.empty() && !entry.skip && !entry.unreadable;
}

FileKey keyOf(const SourceFile& entry) {
  if (entry.identity().has_value()) return {entry.identity(), std::string()};
  return {std::nullopt, std::string(entry.name)};
}

}  // namespace

std::optional<FileKey> readFileKey(const SourceFile& entry) {
  if (!readInPassOne(entry)) return std::nullopt;
  return keyOf(entry);
}

std::string folderOf(std::string_view name, std::string_view separators) {
  const size_t end = name.find_last_of(separators);
  if (end == std::string_view::npos) return ".";
  // A name in the root folder ("/a.asm") keeps its separator as its folder.
  std::string folder(name.substr(0, end == 0 ? 1 : end));
  // "./a.asm" and "a.asm" are of one folder.
  while (folder.size() > 2 && folder.substr(0, 2) == "./")
    folder.erase(0, 2);
  return folder;
}

std::vector<Program> splitIntoPrograms(const SourceFileList& listed,
                                       std::span<const std::string_view> listOf, EachMode mode,
                                       std::string_view separators) {
  std::vector<Program> programs;
  std::map<std::string, size_t> byKey;  // the program a folder or a list file has
  for (size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].name.empty()) continue;
    std::string key;
    std::string name;
    if (mode == EachMode::kFolder) {
      key = folderOf(listed[i].name, separators);
      name = key;
    } else if (mode == EachMode::kList) {
      // The list's own name as the key: a name on the command line has none.
      key = i < listOf.size() ? std::string(listOf[i]) : std::string();
      name = key.empty() ? std::string(kCommandLine) : "@" + key;
    } else {
      programs.push_back({std::string(listed[i].name), {i}});
      continue;
    }
    const auto [it, added] = byKey.try_emplace(key, programs.size());
    if (added) programs.push_back({name, {}});
    programs[it->second].entries.push_back(i);
  }
  return programs;
}

ProgramFiles filesOf(const AnalysisState& state, std::span<const int64_t> entryLines) {
  ProgramFiles files;
  std::set<FileKey> seen;
  for (size_t i = 0; i < state.sourceFiles.size(); ++i) {
    const SourceFile& entry = state.sourceFiles[i];
    if (!readInPassOne(entry)) continue;
    const FileKey key = keyOf(entry);
    files.byName.try_emplace(entry.name, key);
    if (seen.insert(key).second) {
      files.read.emplace_back(key, i < entryLines.size() ? entryLines[i] : 0);
    }
  }
  return files;
}

std::vector<IncludedFile> includedFiles(const AnalysisState& state,
                                        std::span<const size_t> listedEntries) {
  std::vector<IncludedFile> included;
  for (const SourceFile& entry : state.sourceFiles) {
    if (entry.includedBy < 0 || !readInPassOne(entry)) continue;
    int64_t root = entry.includedBy;
    while (state.sourceFiles[root].includedBy >= 0)
      root = state.sourceFiles[root].includedBy;
    included.push_back({keyOf(entry), listedEntries[root]});
  }
  return included;
}

std::vector<bool> readByIncluders(std::span<const std::optional<FileKey>> keys,
                                  std::span<const IncludedFile> included) {
  std::map<FileKey, std::vector<size_t>> listedAs;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].has_value()) listedAs[*keys[i]].push_back(i);
  }
  // For each listed entry, the listed entries whose includes reach it.
  std::vector<std::vector<size_t>> includers(keys.size());
  for (const IncludedFile& file : included) {
    const auto it = listedAs.find(file.file);
    if (it == listedAs.end()) continue;
    for (size_t entry : it->second) {
      if (entry != file.root) includers[entry].push_back(file.root);
    }
  }
  // The same the other way: for each listed entry, the listed entries its includes reach.
  std::vector<std::vector<size_t>> reaches(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    for (size_t includer : includers[i])
      reaches[includer].push_back(i);
  }
  std::vector<bool> left(keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    left[i] = !includers[i].empty();
  // An entry left out must be reached from one that is read: files that include one another
  // in a ring would otherwise all be left out. The first of such a ring in list order is read.
  // One walk over the entries the read ones reach, taken further from each entry of a ring
  // made read: every entry and every inclusion is visited once (a scan from the start after
  // each ring, with a table of every entry for each, took time in the square of the entries).
  std::vector<char> reached(keys.size());
  std::vector<size_t> todo;
  const auto reachFrom = [&](size_t from) {
    todo.push_back(from);
    while (!todo.empty()) {
      const size_t at = todo.back();
      todo.pop_back();
      for (size_t next : reaches[at]) {
        if (reached[next]) continue;
        reached[next] = 1;
        todo.push_back(next);
      }
    }
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!left[i]) reachFrom(i);
  }
  // Entries before the one made read are each read or reached already: the scan goes on.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!left[i] || reached[i]) continue;
    left[i] = false;
    reachFrom(i);
  }
  return left;
}

void MergedFindings::setListed(std::span<const std::optional<FileKey>> listed) {
  for (const std::optional<FileKey>& key : listed) {
    if (key.has_value()) files_.try_emplace(*key, FileSeen{files_.size(), -1, 0});
  }
}

std::string_view MergedFindings::keep(std::string_view text) {
  return *texts_.emplace(text).first;
}

void MergedFindings::addProgram(const ProgramFiles& files, std::span<const ReportItem> items) {
  for (const auto& [key, lines] : files.read) {
    FileSeen& file = files_.try_emplace(key, FileSeen{files_.size(), -1, 0}).first->second;
    ++file.readers;
    if (file.lines < 0) file.lines = lines;
  }
  std::map<ItemKey, int> alike;
  for (const ReportItem& item : items) {
    const auto file = files.byName.find(item.file);
    if (file == files.byName.end()) continue;  // every item's file was read
    ItemKey key{static_cast<int>(item.kind),
                file->second,
                item.line,
                keep(item.name),
                keep(item.procedure),
                0};
    std::get<5>(key) = alike[key]++;
    auto [it, added] = items_.try_emplace(key);
    ItemSeen& seen = it->second;
    if (added) {
      seen.item = item;
      seen.item.file = keep(item.file);
      seen.item.name = std::get<3>(key);
      seen.item.procedure = std::get<4>(key);
      seen.item.usedBy = nullptr;  // the program's, gone with it: copied below
      seen.order = items_.size();
    }
    // Unreferenced in one program and used only by dead code in another: the users tell more.
    if (item.usedBy != nullptr && seen.item.usedBy == nullptr) {
      ItemUsers& users = users_.emplace_back();
      for (const ItemUser& user : *item.usedBy)
        users.push_back({keep(user.name), keep(user.file), user.line});
      seen.item.usedBy = &users;
    }
    ++seen.reporters;
    // A program that lost a reading of the file cannot tell: the item stays unjudged.
    seen.item.judged = seen.item.judged && item.judged;
  }
}

std::vector<ReportItem> MergedFindings::items() const {
  std::vector<std::tuple<int, size_t, size_t, const ReportItem*>> order;
  for (const auto& [key, seen] : items_) {
    const FileSeen& file = files_.at(std::get<1>(key));
    if (seen.reporters < file.readers) continue;  // some program that reads it references it
    order.emplace_back(sectionOf(seen.item.kind), file.rank, seen.order, &seen.item);
  }
  std::sort(order.begin(), order.end());
  std::vector<ReportItem> items;
  items.reserve(order.size());
  for (const auto& entry : order)
    items.push_back(*std::get<3>(entry));
  return items;
}

int64_t MergedFindings::totalLines() const {
  int64_t lines = 0;
  for (const auto& [key, file] : files_)
    lines += std::max<int64_t>(file.lines, 0);
  return lines;
}

}  // namespace deadsym
