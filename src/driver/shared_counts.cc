#include "driver/shared_counts.h"

#include <unordered_set>

#include "analysis/references.h"
#include "text/clean.h"
#include "text/line_reader.h"

namespace deadsym {
namespace {

// A record of each name of the records of `records` that are labels or not as `labels` says
// and that `counts` has no count of, each name once.
void addNewNames(const SymbolList& records, const SharedCounts::Counts& counts, bool labels,
                 SymbolList& names) {
  std::unordered_set<std::string_view> seen;
  for (const Symbol& record : records) {
    if (record.isLabel != labels || counts.contains(record.name)) continue;
    if (!seen.insert(record.name).second) continue;
    Symbol name;
    name.name = record.name;
    name.isLabel = labels;
    names.push_back(name);
  }
}

}  // namespace

void SharedCounts::keep(FileSystem& files, const std::string& name, const FileVersion& version) {
  if (headers_.contains(version.identity)) return;
  // A file that cannot be kept is tried once: a header past the bound is read by every
  // program, not read twice by every program.
  Header& header = headers_.try_emplace(version.identity).first->second;
  header.version = version;
  LineReader reader(files);
  if (!reader.open(name) || reader.version() != version) return;
  Header kept;
  std::string_view text;
  while (reader.read(kSourceReadLimit, &text)) {
    ++kept.lastLine;
    // The line as pass 4 sees it: cleaned, and its word 2 tells whether procedures and labels
    // are counted in it.
    const std::string_view line = cleanView(text);
    if (line.empty()) continue;
    std::string_view rest = line;
    takeCleanWord(rest);
    const bool procedures = countsProcLabelRefs(takeCleanWord(rest));
    if (bytes_ + kept.text.size() + line.size() > kBound) return;
    kept.text.append(line);
    kept.lines.emplace_back(kept.text.size(), procedures);
  }
  bytes_ += kept.text.size();
  kept.version = version;
  kept.kept = true;
  header = std::move(kept);
}

void SharedCounts::countNewNames(Header& header, const AnalysisState& state) {
  SymbolList globals;
  SymbolList procsAndLabels;
  addNewNames(state.globalVars, header.globals, false, globals);
  addNewNames(state.procsAndLabels, header.procedures, false, procsAndLabels);
  addNewNames(state.procsAndLabels, header.labels, true, procsAndLabels);
  if (globals.empty() && procsAndLabels.empty()) return;
  // The program's own way of counting, over the kept lines and the new names alone.
  ReferenceCounter counter(state.references.options());
  counter.setWordRule(state.references.wordRule());
  const std::string_view text = header.text;
  size_t begin = 0;
  for (const auto& [end, procedures] : header.lines) {
    const std::string_view line = text.substr(begin, end - begin);
    begin = end;
    if (!globals.empty()) counter.countGlobals(line, globals);
    if (procedures && !procsAndLabels.empty()) counter.countProcsAndLabels(line, procsAndLabels);
  }
  counter.settle(globals, procsAndLabels);
  counter.forgetIndexes();
  for (const Symbol& name : globals)
    header.globals.emplace(std::string(name.name), name.refCount);
  for (const Symbol& name : procsAndLabels)
    header.countsOf(name).emplace(std::string(name.name), name.refCount);
}

bool SharedCounts::repeat(AnalysisState& state, const FileVersion& version) {
  const auto it = headers_.find(version.identity);
  if (it == headers_.end() || !it->second.kept || it->second.version != version) return false;
  Header& header = it->second;
  countNewNames(header, state);
  for (const Symbol& record : state.globalVars)
    record.refCount += header.globals.find(record.name)->second;
  for (const Symbol& record : state.procsAndLabels)
    record.refCount += header.countsOf(record).find(record.name)->second;
  state.lineNumber = header.lastLine;
  return true;
}

}  // namespace deadsym
