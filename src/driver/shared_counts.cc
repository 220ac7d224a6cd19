#include "driver/shared_counts.h"

#include <algorithm>

#include "analysis/references.h"
#include "driver/read_source.h"
#include "text/hash.h"
#include "text/line_reader.h"
#include "text/match.h"

namespace deadsym {
namespace {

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
template <typename AddKey>
void addKeys(std::string_view line, WordRule rule, std::string& folded, const AddKey& add) {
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
      add(foldedHash(run, folded));
      continue;
    }
    for (size_t tail = 1; tail <= std::min(run.size(), kPlainTail); ++tail)
      add(foldedHash(run.substr(run.size() - tail), folded));
  }
}

// The lines of `header` a name may be referenced in, by their keys: nothing when it may be
// in any (a name with a character no run holds), an empty span when in none.
std::optional<std::span<const uint32_t>> linesOf(std::string_view name, WordRule rule,
                                                 const std::vector<uint64_t>& keys,
                                                 const std::vector<uint32_t>& keyStarts,
                                                 const std::vector<uint32_t>& keyLines,
                                                 std::string& folded) {
  if (name.empty() ||
      !std::all_of(name.begin(), name.end(), [&](char c) { return runCharacter(c, rule); })) {
    return std::nullopt;
  }
  const std::string_view key =
      rule == WordRule::kMasm ? name : name.substr(name.size() - std::min(name.size(), kPlainTail));
  const auto at = std::lower_bound(keys.begin(), keys.end(), foldedHash(key, folded));
  if (at == keys.end() || *at != foldedHash(key, folded)) return std::span<const uint32_t>();
  if (keyStarts.empty()) return std::nullopt;  // the keys' lines are not kept
  const auto k = static_cast<size_t>(at - keys.begin());
  return std::span<const uint32_t>(keyLines.data() + keyStarts[k], keyStarts[k + 1] - keyStarts[k]);
}

}  // namespace

std::span<const AnonymousLabel> SharedCounts::anonymousLabelsOf(const AnalysisState& state) {
  // Pass 3 notes them in list order, a file's in the order of its lines.
  const std::vector<AnonymousLabel>& labels = state.found.anonymousLabels;
  const auto first = std::partition_point(labels.begin(), labels.end(), [&](const auto& label) {
    return label.entry < state.at.currentEntry;
  });
  const auto last = std::partition_point(
      first, labels.end(), [&](const auto& label) { return label.entry == state.at.currentEntry; });
  return {first, last};
}

std::vector<int64_t> SharedCounts::anonymousCounts(const AnalysisState& state) {
  std::vector<int64_t> counts;
  for (const AnonymousLabel& label : anonymousLabelsOf(state))
    counts.push_back(label.symbol->refCount);
  return counts;
}

bool SharedCounts::mayKeep(const FileVersion& version) const {
  const auto it = headers_.find(version.identity);
  const size_t replaced = it != headers_.end() ? it->second.text.size() : 0;
  // A file that cannot be kept is tried once: a header past the bound is read by every
  // program, not tried by every program. Nor is a kept one kept again for another program's
  // datatypes, unless the readings are of runs one after another.
  if (it != headers_.end() && it->second.version == version &&
      !(it->second.kept && replacesStale_)) {
    return false;
  }
  // The kept text is at most the file.
  return budget_.allows(version.size, replaced);
}

void SharedCounts::readAndKeep(AnalysisState& state, LineReader& reader,
                               const FileVersion& version) {
  Header& header = headers_[version.identity];
  budget_.release(header.text.size());
  Header kept;
  kept.version = version;
  // The kept text is at most the file: one allocation rather than a copy at each doubling.
  kept.text.reserve(version.size);
  const std::vector<int64_t> anonymousBefore = anonymousCounts(state);
  const bool masm = state.settings.masm.names;
  readPassFourLines(reader, masm ? &state.at.masmFile : nullptr, state.datatypes, &kept.questions,
                    state.at.lineNumber,
                    [&](std::string_view line, std::string_view counted, std::string_view word2) {
                      kept.text.append(counted);
                      kept.lines.emplace_back(kept.text.size(), countsProcLabelRefs(word2));
                      // The anonymous labels are referenced by the file's own '@F' and '@B'.
                      if (masm) countAnonymousLabelRefs(state, line);
                      return true;
                    });
  kept.lastLine = state.at.lineNumber;
  // Without its comments a file may keep far less.
  if (kept.text.capacity() > 2 * kept.text.size()) kept.text.shrink_to_fit();
  const std::span<const AnonymousLabel> labels = anonymousLabelsOf(state);
  for (size_t k = 0; k < labels.size(); ++k) {
    kept.anonymousLines.push_back(labels[k].line);
    kept.anonymousRefs.push_back(labels[k].symbol->refCount - anonymousBefore[k]);
  }
  budget_.charge(kept.text.size());
  kept.kept = true;
  header = std::move(kept);
  // The other names are counted as a later reading's would be.
  addCounts(header, state);
}

uint32_t SharedCounts::numberOf(std::string_view name, Kind kind) {
  const uint64_t hash = hashBytes(name) ^ (uint64_t{kind} * 0x9E3779B97F4A7C15);
  const auto same = [&](uint32_t at) {
    const Named& named = named_[at];
    return named.hash == hash && named.kind == kind && named.name == name;
  };
  if (const std::optional<uint32_t> at = numbers_.find(hash, same)) return *at;
  const auto number = static_cast<uint32_t>(named_.size());
  named_.push_back({names_.keep(name), kind, hash});
  numbers_.add(hash, number, [&](uint32_t at) { return named_[at].hash; });
  return number;
}

void SharedCounts::numberRecords(const AnalysisState& state) {
  recordNumbers_.clear();
  recordNumbers_.reserve(state.found.globalVars.size() + state.found.procsAndLabels.size());
  for (const Symbol& record : state.found.globalVars)
    recordNumbers_.push_back(numberOf(record.name, kGlobal));
  for (const Symbol& record : state.found.procsAndLabels)
    recordNumbers_.push_back(numberOf(record.name, record.isLabel ? kLabel : kProcedure));
  added_.assign(named_.size(), 0);
  numbered_ = true;
}

SharedCounts::Counting::Counting(const AnalysisState& state) : counter(state.references.options()) {
  counter.setWordRule(state.references.wordRule());
}

void SharedCounts::Counting::add(const Named& named, uint32_t number) {
  Symbol record;
  record.name = named.name;
  record.isLabel = named.kind == kLabel;
  if (named.kind == kGlobal) {
    globals.push_back(record);
    globalNumbers.push_back(number);
  } else {
    procsAndLabels.push_back(record);
    procNumbers.push_back(number);
  }
}

void SharedCounts::Counting::countLines(Header& header, uint32_t from,
                                        const std::vector<uint32_t>* only) {
  if (globals.empty() && procsAndLabels.empty()) return;
  const std::string_view text = header.text;
  const auto count = [&](size_t k) {
    const size_t begin = k == 0 ? 0 : header.lines[k - 1].first;
    const auto& [end, procedures] = header.lines[k];
    const std::string_view line = text.substr(begin, end - begin);
    if (!globals.empty()) counter.countGlobals(line, globals);
    if (procedures && !procsAndLabels.empty()) counter.countProcsAndLabels(line, procsAndLabels);
  };
  if (only != nullptr) {
    for (const uint32_t k : *only)
      count(k);
  } else {
    for (size_t k = 0; k < header.lines.size(); ++k)
      count(k);
  }
  counter.settle(globals, procsAndLabels);
  // The records stand for names, not declarations: their counts go to the header, and they
  // start again from 0 for the next one.
  const auto keep = [&](const SymbolList& records, const std::vector<uint32_t>& numbers) {
    for (size_t k = 0; k < records.size(); ++k) {
      if (records[k].refCount == 0) continue;
      if (numbers[k] >= from) header.counts.emplace_back(numbers[k], records[k].refCount);
      records[k].refCount = 0;
    }
  };
  keep(globals, globalNumbers);
  keep(procsAndLabels, procNumbers);
}

void SharedCounts::keyLines(Header& header, WordRule rule) {
  if (header.keyed) return;
  std::string folded;
  const std::string_view text = header.text;
  // Under --masm a run has one key; the plain reading keys each of its tails, and keeping the
  // lines of each would take half as much memory again as a run of --each: the lines are kept
  // under --masm alone.
  const bool keepsLines = rule == WordRule::kMasm;
  std::vector<std::pair<uint64_t, uint32_t>> keyed;  // each key with a line it is in
  size_t begin = 0;
  for (size_t k = 0; k < header.lines.size(); ++k) {
    const size_t end = header.lines[k].first;
    addKeys(text.substr(begin, end - begin), rule, folded, [&](uint64_t key) {
      if (keepsLines) {
        keyed.emplace_back(key, static_cast<uint32_t>(k));
      } else {
        header.keys.push_back(key);
      }
    });
    begin = end;
  }
  std::sort(keyed.begin(), keyed.end());
  keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
  for (const auto& [key, line] : keyed) {
    if (header.keys.empty() || header.keys.back() != key) {
      header.keys.push_back(key);
      header.keyStarts.push_back(static_cast<uint32_t>(header.keyLines.size()));
    }
    header.keyLines.push_back(line);
  }
  if (keepsLines) {
    header.keyStarts.push_back(static_cast<uint32_t>(header.keyLines.size()));
  } else {
    std::sort(header.keys.begin(), header.keys.end());
    header.keys.erase(std::unique(header.keys.begin(), header.keys.end()), header.keys.end());
  }
  header.keys.shrink_to_fit();
  header.keyed = true;
}

void SharedCounts::countEveryName(Header& header, const AnalysisState& state, uint32_t from) {
  if (every_ == nullptr) every_ = std::make_unique<Counting>(state);
  for (auto number = static_cast<uint32_t>(every_->size()); number < named_.size(); ++number)
    every_->add(named_[number], number);
  every_->countLines(header, from);
}

void SharedCounts::countNewNames(Header& header, const AnalysisState& state) {
  const auto numbered = static_cast<uint32_t>(named_.size());
  const uint32_t from = header.counted;
  if (from == numbered) return;
  header.counted = numbered;
  const WordRule rule = state.references.wordRule();
  // Counted for many names, a header's lines are counted for every name, by a counter whose
  // index is built once and grows with the names: a pass that keeps the lines of a whole
  // project (the first run of the language server) would otherwise build one for each file,
  // and a run after an edit one for the file edited. That is so for a header's first counting
  // (from 0), and in the plain reading, whose keys do not tell the lines.
  const bool many = numbered - from > kManyNames;
  if (many && (from == 0 || rule != WordRule::kMasm)) {
    countEveryName(header, state, from);
    return;
  }
  // Otherwise the new names alone: a name the lines cannot reference by their keys (see
  // linesOf) is referenced nowhere in them, and needs no count; under --masm one that may be
  // is counted over the lines of its key alone. The keys are made the first time they are
  // asked for: a header counted for every name never needs them.
  keyLines(header, rule);
  std::string folded;
  std::vector<uint32_t> names;  // the numbers of the names the lines may reference
  std::vector<uint32_t> lines;  // the lines they may be referenced in; or every line
  bool everyLine = false;
  for (uint32_t number = from; number < numbered; ++number) {
    const std::optional<std::span<const uint32_t>> in =
        linesOf(named_[number].name, rule, header.keys, header.keyStarts, header.keyLines, folded);
    if (in.has_value() && in->empty()) continue;
    names.push_back(number);
    if (in.has_value()) {
      lines.insert(lines.end(), in->begin(), in->end());
    } else {
      everyLine = true;
    }
  }
  if (names.empty()) return;
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  // Many names over most of the lines: the counter of every name, whose index is made already.
  if (many && (everyLine || 2 * lines.size() > header.lines.size())) {
    countEveryName(header, state, from);
    return;
  }
  // The counter, with its tables, is made only for names that may be referenced: made for
  // every header and program, it took a tenth of --masm --each on the SDK tree.
  Counting some(state);
  for (const uint32_t number : names)
    some.add(named_[number], number);
  some.countLines(header, from, everyLine ? nullptr : &lines);
}

void SharedCounts::addCounts(Header& header, const AnalysisState& state) {
  if (!numbered_) numberRecords(state);
  countNewNames(header, state);
  for (const auto& [number, count] : header.counts)
    added_[number] += count;
}

void SharedCounts::begin() {
  numbered_ = false;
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
  addCounts(header, state);
  for (size_t k = 0; k < labels.size(); ++k)
    labels[k].symbol->refCount += header.anonymousRefs[k];
  state.at.lineNumber = header.lastLine;
  return true;
}

void SharedCounts::settle(AnalysisState& state) {
  if (!numbered_) return;
  numbered_ = false;
  size_t k = 0;
  for (const Symbol& record : state.found.globalVars)
    record.refCount += added_[recordNumbers_[k++]];
  // A procedure's own labels were counted by its own lines.
  for (const Symbol& record : state.found.procsAndLabels) {
    const int64_t added = added_[recordNumbers_[k++]];
    if (!record.scoped) record.refCount += added;
  }
}

size_t SharedCounts::bytes() const {
  size_t bytes = 0;
  for (const auto& [identity, header] : headers_) {
    bytes += header.text.size() + header.lines.size() * sizeof(header.lines[0]) +
             header.keys.size() * sizeof(uint64_t) +
             (header.keyStarts.size() + header.keyLines.size()) * sizeof(uint32_t) +
             header.counts.size() * sizeof(header.counts[0]);
  }
  // A name, its entry and its slots in the table.
  constexpr size_t kPerName = sizeof(Named) + 16;
  size_t names = 0;
  for (const Named& named : named_)
    names += named.name.size() + kPerName;
  return bytes + names;
}

}  // namespace deadsym
