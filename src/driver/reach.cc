/*
 * Works out which items a chain of references from an entry point reaches, and reports the rest.
 * reachItems takes pass 4's recorder, or builds one from pass 3's lists, and reads the files pass
 * 4 did not record. A file that declares no item may instead be matched through FileWords' cached
 * word hashes, which make items conservative roots. END lines, --entry names, outside names and
 * kept items become roots too, the graph is solved, and --why gets its chains from whyLine. The
 * report is --masm's unreferenced items, less those that live or go with a dead procedure, plus
 * unreachable items that only unreachable items name; reachStep merges each program's notes.
 */
#include "driver/reach.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "analysis/masm_file.h"
#include "analysis/masm_reading.h"
#include "analysis/reach_graph.h"
#include "analysis/reach_recorder.h"
#include "analysis/reference_counter.h"
#include "analysis/references.h"
#include "driver/read_source.h"
#include "text/clean.h"
#include "text/hash.h"
#include "text/line_reader.h"
#include "text/match.h"

namespace deadsym {
namespace {

// The graph's "no node" value, used both for an item with no procedure and for a report line no
// item was declared at.
constexpr uint32_t kNone = ReachGraph::kNone;

// The reach step's own reading of a file, where pass 4 recorded nothing: as pass 4 reads it.
void readFile(AnalysisState& state, std::string_view file, ReachRecorder& recorder,
              ReferenceCounter& counter) {
  LineReader reader(state.files);
  // A file that cannot be opened returns before beginFile, so the recorder notes nothing for it.
  if (!reader.open(std::string(file))) return;
  MasmFileState masm;
  int64_t lineNumber = 0;
  recorder.beginFile(file);
  readPassFourLines(reader, &masm, state.datatypes, nullptr, lineNumber,
                    [&](std::string_view line, std::string_view counted, std::string_view word2) {
                      std::string_view rest = line;
                      // The first word is taken from a copy, so the whole line still reaches the
                      // recorder.
                      const std::string_view word1 = takeCleanWord(rest);
                      recorder.line(lineNumber, masm, line, counted, word1, word2, state.datatypes,
                                    counter, false);
                      return true;
                    });
  reader.close();
}

// The items whose lines name `node`, a label inside a procedure given as its procedure, whose
// line it is; `node` itself where only its own lines name it.
std::vector<uint32_t> usersOf(const ReachRecorder& items, const ReachGraph& graph, uint32_t node) {
  std::vector<uint32_t> users;
  bool itself = false;
  // Lines that name the node reach it through its name node; items that point at the node directly
  // are added after them.
  std::vector<uint32_t> candidates = graph.users(items.nameNodeOf(node));
  for (const uint32_t user : graph.users(node)) {
    if (items.isItem(user)) candidates.push_back(user);
  }
  for (uint32_t user : candidates) {
    if (items.kind(user) == ItemKind::kLabel && items.procedureOf(user) != kNone) {
      // A label's edge to its own procedure is no line naming it.
      if (items.procedureOf(user) == node) continue;
      // A label inside a procedure stands for that procedure, so two labels of one procedure count
      // as one user.
      user = items.procedureOf(user);
    }
    // A self-reference is kept aside: it is reported only when nothing else names the node, as for
    // a procedure whose only caller is its own body.
    if (user == node) {
      itself = true;
    } else if (std::find(users.begin(), users.end(), user) == users.end()) {
      users.push_back(user);
    }
  }
  if (users.empty() && itself) users.push_back(node);
  return users;
}

// Leaves the parenthesis open, as in "Foo (a.asm:12", so callers can append ")" or "): ", or the
// root's details for the first item of a chain.
std::string place(const Symbol& symbol) {
  return std::string(symbol.name) + " (" + std::string(symbol.fileName) + ":" +
         std::to_string(symbol.line);
}

std::string whyLine(const ReachRecorder& items, const ReachGraph& graph, uint32_t node,
                    bool& live) {
  const Symbol& symbol = items.symbol(node);
  std::string text = place(symbol) + "): ";
  // Only meaningful after graph.solve(); reachItems calls this only once the graph is solved.
  live = graph.live(node);
  if (live) {
    // Name nodes stand between an item and those its lines name: the chain shows items.
    std::vector<uint32_t> chain = graph.chainTo(node);
    // The root is looked up on the chain's first node before the name nodes are filtered out; the
    // first remaining item then carries the root's word.
    const RootPlace& root = graph.rootOf(chain[0]);
    std::erase_if(chain, [&](uint32_t n) { return !items.isItem(n); });
    for (size_t i = 0; i < chain.size(); ++i) {
      if (i > 0) text += " -> ";
      text += place(items.symbol(chain[i]));
      if (i == 0) {
        text += ", " + std::string(rootWord(root.kind));
        // Only END and conservative roots have a place of their own; the other roots were added
        // with no file or line.
        if (root.kind == RootKind::kEnd || root.kind == RootKind::kConservative)
          text += " at " + std::string(root.file) + ":" + std::to_string(root.line);
      }
      text += ")";
    }
    return text;
  }
  const std::vector<uint32_t> users = usersOf(items, graph, node);
  // An item with no users, or whose own count is zero, reads as plain "unreferenced", even when
  // graph edges point at it.
  if (users.empty() || symbol.refCount == 0) return text + "unreferenced";
  text += "unreachable, used only by";
  for (size_t i = 0; i < users.size(); ++i)
    text += (i == 0 ? " " : ", ") + place(items.symbol(users[i])) + ")";
  return text;
}

}  // namespace

const FileWords::Names* FileWords::namesIn(FileSystem& files, std::string_view file) {
  const auto held = files_.find(std::string(file));
  // A file that failed to open before is remembered as empty, so it returns null again without
  // another attempt to open it.
  if (held != files_.end()) return held->second.has_value() ? &*held->second : nullptr;
  // The entry is made before opening, so that failure is what gets cached.
  std::optional<Names>& names = files_[std::string(file)];
  LineReader reader(files);
  if (!reader.open(std::string(file))) return nullptr;
  names.emplace();
  MasmFileState masm;
  std::string_view text;
  std::string folded;  // each word's letters in one case, in a buffer kept for the file
  int64_t lineNumber = 0;
  while (reader.read(kSourceReadLimit, &text)) {
    ++lineNumber;
    if (inCommentBlock(masm, text)) continue;
    const std::string_view line = cleanView(text);
    // Lines the MASM state rejects, such as those inside macro bodies, add no words.
    if (line.empty() || !beginMasmLine(masm, line, text)) continue;
    std::string_view rest = line;
    takeCleanWord(rest);
    // The second word decides whether this line counts procedure and label references; the first
    // word is skipped over.
    const bool procs = countsProcLabelRefs(masmWord2(takeCleanWord(rest)));
    for (size_t at = 0; at < line.size();) {
      if (!isNameChar(line[at])) {
        ++at;
        continue;
      }
      const size_t start = at;
      while (at < line.size() && isNameChar(line[at]))
        ++at;
      // A name directly followed by a character that does not end a MASM word is skipped, as a
      // label's declaration or a macro call; `at` is already past it.
      if (at < line.size() && !endsWord(line[at], WordRule::kMasm)) continue;
      // emplace keeps the first line a word stands on; later lines with the same word leave it
      // unchanged.
      const uint64_t key = foldedHash(line.substr(start, at - start), folded);
      names->anyLine.emplace(key, lineNumber);
      if (procs) names->procLines.emplace(key, lineNumber);
    }
    // The MASM state advances as pass 4 advances it, so later lines are judged the same way.
    endMasmLine(masm, 4, line);
  }
  return &*names;
}

ReachResult reachItems(AnalysisState& state, const ReachInputs& inputs,
                       std::deque<ItemUsers>& users) {
  ReachResult result;
  // Pass 4 recorded the lines it read; the files it did not read are read here (all of them
  // where it recorded nothing: under -v).
  std::optional<ReachRecorder> own;
  // `own` lives until the function returns, so `items` stays valid throughout.
  ReachRecorder& items = state.reachRecorder != nullptr
                             ? *state.reachRecorder
                             : own.emplace(state.found.procsAndLabels, state.found.globalVars);
  // Nodes below `nodes` are the items; any node numbered from `nodes` up is a name node.
  const uint32_t nodes = items.size();
  ReachGraph& graph = items.graph();
  {
    // The counter takes the references' options and word rule, so lines read here count as pass 4
    // counted them.
    ReferenceCounter counter(state.references.options());
    counter.setWordRule(state.references.wordRule());
    // A name of characters that can be no part of a name is no word: the words cannot tell it.
    bool wordsTell = inputs.words != nullptr;
    std::vector<uint64_t> keys;
    std::string folded;
    // The loop stops at the first name that fails; `keys` is then incomplete, but since wordsTell
    // is false it is never used.
    for (uint32_t n = 0; n < nodes && wordsTell; ++n) {
      const std::string_view name = items.symbol(n).name;
      wordsTell = !name.empty() && std::all_of(name.begin(), name.end(), isNameChar);
      // keys[n] is built the same way as FileWords' keys, from the case-folded name, so equal
      // names match whatever their case.
      keys.push_back(foldedHash(name, folded));
    }
    std::unordered_set<std::string_view> read;
    for (const SourceFile& entry : state.sourceFiles) {
      // `read` drops a file listed twice, so its lines are never credited twice.
      if (entry.skip || entry.unreadable || !read.insert(entry.name).second) continue;
      // Pass 4 took the lines it read; under --each it repeated what it kept of a header.
      if (items.took(entry.name)) continue;
      // A file that declares an item is always read in full: its lines can belong to items and
      // name others, which the words alone cannot show.
      const FileWords::Names* words = wordsTell && !items.declaresIn(entry.name)
                                          ? inputs.words->namesIn(state.files, entry.name)
                                          : nullptr;
      if (words == nullptr) {
        readFile(state, entry.name, items, counter);
        continue;
      }
      for (uint32_t n = 0; n < nodes; ++n) {
        // Globals match a word on any line; every other kind matches only on lines that count
        // procedure and label references.
        const auto& lines = items.kind(n) == ItemKind::kGlobal ? words->anyLine : words->procLines;
        if (const auto found = lines.find(keys[n]); found != lines.end())
          graph.addRoot(n, {RootKind::kConservative, entry.name, found->second});
      }
    }
  }

  for (const EndLine& end : items.ends()) {
    for (const uint32_t node : items.named(end.name))
      graph.addRoot(node, {RootKind::kEnd, end.file, end.line});
  }
  // An --entry name matching several items roots every one of them; a name matching none is
  // returned as unknown.
  for (const std::string& name : inputs.entries) {
    const std::vector<uint32_t> named = items.named(name);
    if (named.empty()) result.unknownEntries.push_back(name);
    for (const uint32_t node : named)
      graph.addRoot(node, {RootKind::kEntry, {}, 0});
  }
  std::unordered_set<std::string_view> outside;
  for (const OutsideNames* file : inputs.outside)
    outside.insert(file->names.begin(), file->names.end());
  // Kept items are entry points: whoever keeps one says it is used, and so is what it uses.
  Findings kept;
  if (inputs.keep != nullptr && !inputs.keep->empty()) {
    kept.items.reserve(nodes);
    for (uint32_t n = 0; n < nodes; ++n) {
      const Symbol& symbol = items.symbol(n);
      kept.items.push_back({items.kind(n), symbol.fileName, symbol.line, symbol.name, {}});
    }
    applyKeepEntries(*inputs.keep, kept, state.settings.masm.names);
  }
  for (uint32_t n = 0; n < nodes; ++n) {
    const Symbol& symbol = items.symbol(n);
    // An outside root takes precedence, so an item that is both exported and kept is rooted as
    // outside.
    if (symbol.exported || outside.contains(symbol.name)) {
      graph.addRoot(n, {RootKind::kOutside, {}, 0});
    } else if (symbol.kept || (!kept.items.empty() && kept.items[n].kept)) {
      graph.addRoot(n, {RootKind::kKept, {}, 0});
    }
  }
  result.hasRoot = graph.hasPlainRoot();
  // solve must follow every addRoot call; live(), chainTo() and the report below all read its
  // result.
  graph.solve();

  for (const std::string& name : inputs.why) {
    // A name shared by several items gets one answer for each of them.
    for (const uint32_t node : items.named(name)) {
      WhyAnswer answer;
      answer.name = name;
      answer.file = items.symbol(node).fileName;
      answer.line = items.symbol(node).line;
      answer.text = whyLine(items, graph, node, answer.live);
      result.answers.push_back(std::move(answer));
    }
  }

  std::vector<ReportItem> unreferenced = unreferencedItems(state);
  // Without any root, nothing is reachable, so --masm's report is returned unchanged.
  if (!result.hasRoot) {
    result.items = std::move(unreferenced);
    return result;
  }
  // Procedures by file and name, for the locals, which name theirs.
  std::unordered_map<std::string_view, std::unordered_map<std::string_view, uint32_t>> procs;
  for (uint32_t n = 0; n < nodes; ++n) {
    if (items.kind(n) == ItemKind::kProcedure)
      procs[items.symbol(n).fileName].emplace(items.symbol(n).name, n);
  }
  const auto deadProcedure = [&](uint32_t procedure) {
    return procedure != kNone && !graph.live(procedure);
  };
  // Each item with the node it is, for the order of the report; locals come last, as they do.
  std::vector<std::pair<uint64_t, ReportItem>> ordered;
  // Marks the nodes already placed, so the loop over unreachable items does not add them a second
  // time.
  std::vector<uint8_t> reported(nodes, 0);
  uint64_t localOrder = nodes;
  for (ReportItem& item : unreferenced) {
    if (item.kind == ItemKind::kLocal) {
      const auto in = procs.find(item.file);
      if (in != procs.end()) {
        const auto procedure = in->second.find(item.procedure);
        // Locals of an unreachable procedure go with it; a local whose procedure is not found
        // stays in the report.
        if (procedure != in->second.end() && deadProcedure(procedure->second)) continue;
      }
      ordered.emplace_back(localOrder++, item);
      continue;
    }
    // declaredAt links the report line to its node by file and line; kNone leaves the item as
    // --masm judged it.
    const uint32_t node = items.declaredAt(item.file, item.line);
    if (node != kNone) {
      if (items.kind(node) == ItemKind::kLabel && deadProcedure(items.procedureOf(node))) continue;
      // Nothing names an --entry, yet it lives; a kept one is counted as kept, as ever.
      if (graph.live(node) && !item.kept) continue;
      reported[node] = 1;
    }
    ordered.emplace_back(node != kNone ? node : localOrder++, item);
  }
  for (uint32_t n = 0; n < nodes; ++n) {
    if (reported[n] || graph.live(n)) continue;
    if (items.kind(n) == ItemKind::kLabel && deadProcedure(items.procedureOf(n))) continue;
    const std::vector<uint32_t> named = usersOf(items, graph, n);
    // Referenced, yet from no line that was read here: it stays as --masm judges it.
    if (named.empty()) continue;
    // `users` is a deque, so growing it leaves earlier lists in place, and each item's usedBy
    // pointer stays valid.
    ItemUsers& list = users.emplace_back();
    for (const uint32_t user : named) {
      const Symbol& symbol = items.symbol(user);
      list.push_back({symbol.name, symbol.fileName, symbol.line});
    }
    const Symbol& symbol = items.symbol(n);
    ReportItem item{items.kind(n), symbol.fileName, symbol.line, symbol.name, {}, symbol.kept != 0};
    item.usedBy = &list;
    ordered.emplace_back(n, item);
  }
  // stable_sort keeps the first loop's order among equal keys.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  result.items.reserve(ordered.size());
  for (auto& [order, item] : ordered)
    result.items.push_back(item);
  return result;
}

std::vector<ReportItem> reachStep(AnalysisState& state,
                                  std::span<const OutsideNames* const> outside,
                                  std::vector<KeepEntry>& keep, RunNotes& notes,
                                  std::deque<ItemUsers>& users, std::string_view program,
                                  FileWords* words) {
  ReachNotes& reach = notes.reach;
  // The --entry and --why lists come from the run's report notes, the same for every program.
  ReachResult result =
      reachItems(state, {outside, &keep, notes.report.entries, notes.report.why, words}, users);
  // Under --each the program's name is noted; for a whole run the name is empty.
  if (!result.hasRoot) reach.withoutRoot.emplace_back(program);
  // An entry counts as found if any program names it, and each name is noted only once.
  for (const std::string& name : notes.report.entries) {
    const bool unknown = std::find(result.unknownEntries.begin(), result.unknownEntries.end(),
                                   name) != result.unknownEntries.end();
    if (!unknown && std::find(reach.entriesFound.begin(), reach.entriesFound.end(), name) ==
                        reach.entriesFound.end()) {
      reach.entriesFound.push_back(name);
    }
  }
  for (WhyAnswer& answer : result.answers) {
    // Answers are matched by name, file and line across programs; the first one held stays unless
    // a later program finds the item live.
    const auto same =
        std::find_if(reach.answers.begin(), reach.answers.end(), [&](const WhyAnswer& held) {
          return held.name == answer.name && held.file == answer.file && held.line == answer.line;
        });
    if (same == reach.answers.end()) {
      reach.answers.push_back(std::move(answer));
    } else if (!same->live && answer.live) {
      *same = std::move(answer);
    }
  }
  return std::move(result.items);
}

}  // namespace deadsym
