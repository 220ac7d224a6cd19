#include "driver/shared_counts.h"

#include <algorithm>
#include <unordered_set>

#include "analysis/references.h"
#include "driver/read_source.h"
#include "text/hash.h"
#include "text/line_reader.h"
#include "text/match.h"

namespace deadsym {
namespace {

// The hash of `word` with its letters A to Z in upper case.
uint64_t foldedHash(std::string_view word, std::string& folded) {
  folded.assign(word);
  for (char& c : folded)
    c = upperAscii(c);
  return hashBytes(folded);
}

// How long a tail of a run the plain reading keys a name by.
constexpr size_t kPlainTail = 8;

// The characters of the runs a name can stand in as a reference, by `rule`.
bool runCharacter(char c, WordRule rule) {
  return rule == WordRule::kMasm ? isNameChar(c) : !isWordDelimiter(c);
}

// Under --masm a name stands as a whole word in a line only where it is, in any case, all of
// a run of characters that can be part of a name (those before and after it end such a run):
// its key is the hash of the run. The plain reading does not look before a name, and finds it
// where it is, in any case, the tail of a run of characters that are no word delimiters: its
// key is the hash of its last kPlainTail characters, or of all of it when it is shorter, and
// a run has the keys of each of its tails up to that length. Adds the keys of `line`.
void addKeys(std::string_view line, WordRule rule, std::string& folded,
             std::vector<uint64_t>& keys) {
  size_t at = 0;
  while (at < line.size()) {
    if (!runCharacter(line[at], rule)) {
      ++at;
      continue;
    }
    const size_t begin = at;
    while (at < line.size() && runCharacter(line[at], rule))
      ++at;
    const std::string_view run = line.substr(begin, at - begin);
    if (rule == WordRule::kMasm) {
      keys.push_back(foldedHash(run, folded));
      continue;
    }
    for (size_t tail = 1; tail <= std::min(run.size(), kPlainTail); ++tail)
      keys.push_back(foldedHash(run.substr(run.size() - tail), folded));
  }
}

// Whether a name may be referenced in lines whose runs have `keys` (sorted).
bool mayOccur(std::string_view name, WordRule rule, const std::vector<uint64_t>& keys,
              std::string& folded) {
  if (name.empty() ||
      !std::all_of(name.begin(), name.end(), [&](char c) { return runCharacter(c, rule); })) {
    return true;
  }
  const std::string_view key =
      rule == WordRule::kMasm ? name : name.substr(name.size() - std::min(name.size(), kPlainTail));
  return std::binary_search(keys.begin(), keys.end(), foldedHash(key, folded));
}

// A record of each name of the records of `records` that are labels or not as `labels` says
// and that `counts` has no count of, each name once. A name that the lines cannot reference
// by `keys` (see mayOccur) gets its count of 0 at once.
void addNewNames(const SymbolList& records, SharedCounts::Counts& counts, bool labels,
                 WordRule rule, const std::vector<uint64_t>& keys, SymbolList& names) {
  std::unordered_set<std::string_view> seen;
  std::string folded;
  for (const Symbol& record : records) {
    if (record.isLabel != labels || counts.contains(record.name)) continue;
    if (!seen.insert(record.name).second) continue;
    if (!mayOccur(record.name, rule, keys, folded)) {
      counts.emplace(std::string(record.name), 0);
      continue;
    }
    Symbol name;
    name.name = record.name;
    name.isLabel = labels;
    names.push_back(name);
  }
}

}  // namespace

std::span<const AnonymousLabel> SharedCounts::anonymousLabelsOf(const AnalysisState& state) {
  // Pass 3 notes them in list order, a file's in the order of its lines.
  const std::vector<AnonymousLabel>& labels = state.anonymousLabels;
  const auto first = std::partition_point(labels.begin(), labels.end(), [&](const auto& label) {
    return label.entry < state.currentEntry;
  });
  const auto last = std::partition_point(
      first, labels.end(), [&](const auto& label) { return label.entry == state.currentEntry; });
  return {first, last};
}

std::vector<int64_t> SharedCounts::anonymousCounts(const AnalysisState& state) {
  std::vector<int64_t> counts;
  for (const AnonymousLabel& label : anonymousLabelsOf(state))
    counts.push_back(label.symbol->refCount);
  return counts;
}

void SharedCounts::keep(const AnalysisState& state, const std::string& name,
                        const FileVersion& version, std::span<const int64_t> anonymousBefore) {
  if (headers_.contains(version.identity)) return;
  // A file that cannot be kept is tried once: a header past the bound is read by every
  // program, not read twice by every program.
  Header& header = headers_.try_emplace(version.identity).first->second;
  header.version = version;
  LineReader reader(state.files);
  if (!reader.open(name) || reader.version() != version) return;
  Header kept;
  // Read from a fresh start, as pass 4 read it, asking the same datatypes.
  MasmFileState file;
  bool fits = true;
  std::string folded;
  const WordRule rule = state.references.wordRule();
  readPassFourLines(reader, state.masm.names ? &file : nullptr, state.datatypes, &kept.questions,
                    kept.lastLine,
                    [&](std::string_view, std::string_view counted, std::string_view word2) {
                      fits = bytes_ + kept.text.size() + counted.size() <= kBound;
                      if (!fits) return false;
                      kept.text.append(counted);
                      kept.lines.emplace_back(kept.text.size(), countsProcLabelRefs(word2));
                      addKeys(counted, rule, folded, kept.keys);
                      return true;
                    });
  if (!fits) return;
  std::sort(kept.keys.begin(), kept.keys.end());
  kept.keys.erase(std::unique(kept.keys.begin(), kept.keys.end()), kept.keys.end());
  kept.keys.shrink_to_fit();
  const std::span<const AnonymousLabel> labels = anonymousLabelsOf(state);
  for (size_t k = 0; k < labels.size(); ++k) {
    kept.anonymousLines.push_back(labels[k].line);
    kept.anonymousRefs.push_back(labels[k].symbol->refCount - anonymousBefore[k]);
  }
  bytes_ += kept.text.size();
  kept.version = version;
  kept.kept = true;
  header = std::move(kept);
}

void SharedCounts::countNewNames(Header& header, const AnalysisState& state) {
  SymbolList globals;
  SymbolList procsAndLabels;
  const std::vector<uint64_t>& keys = header.keys;
  const WordRule rule = state.references.wordRule();
  addNewNames(state.globalVars, header.globals, false, rule, keys, globals);
  addNewNames(state.procsAndLabels, header.procedures, false, rule, keys, procsAndLabels);
  addNewNames(state.procsAndLabels, header.labels, true, rule, keys, procsAndLabels);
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
  const std::span<const AnonymousLabel> labels = anonymousLabelsOf(state);
  if (!header.questions.answeredAlikeBy(state.datatypes) ||
      !std::equal(labels.begin(), labels.end(), header.anonymousLines.begin(),
                  header.anonymousLines.end(),
                  [](const AnonymousLabel& label, int64_t line) { return label.line == line; })) {
    return false;
  }
  countNewNames(header, state);
  for (const Symbol& record : state.globalVars)
    record.refCount += header.globals.find(record.name)->second;
  for (const Symbol& record : state.procsAndLabels)
    record.refCount += header.countsOf(record).find(record.name)->second;
  for (size_t k = 0; k < labels.size(); ++k)
    labels[k].symbol->refCount += header.anonymousRefs[k];
  state.lineNumber = header.lastLine;
  return true;
}

}  // namespace deadsym
