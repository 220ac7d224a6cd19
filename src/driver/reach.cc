#include "driver/reach.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "analysis/masm_file.h"
#include "analysis/masm_reading.h"
#include "analysis/reach_graph.h"
#include "analysis/reference_counter.h"
#include "analysis/references.h"
#include "driver/read_source.h"
#include "text/clean.h"
#include "text/hash.h"
#include "text/line_reader.h"
#include "text/match.h"

namespace deadsym {
namespace {

constexpr uint32_t kNone = ReachGraph::kNone;

// The procedures, labels and globals of the run as nodes, in the order of their lists, and
// where each was declared.
struct Items {
  std::vector<const Symbol*> symbols;
  std::vector<ItemKind> kinds;
  std::vector<uint32_t> procedure;  // for a label inside a procedure: that procedure's node
  std::unordered_map<std::string_view, std::unordered_map<int64_t, uint32_t>> declaredAt;
  std::unordered_multimap<std::string_view, uint32_t> byName;
  std::unordered_map<const Symbol*, uint32_t> nodeOf;

  void add(const Symbol& symbol, ItemKind kind) {
    const auto node = static_cast<uint32_t>(symbols.size());
    symbols.push_back(&symbol);
    kinds.push_back(kind);
    procedure.push_back(kNone);
    declaredAt[symbol.fileName].emplace(symbol.line, node);
    byName.emplace(symbol.name, node);
    nodeOf.emplace(&symbol, node);
  }
  uint32_t at(std::string_view file, int64_t line) const {
    const auto in = declaredAt.find(file);
    if (in == declaredAt.end()) return kNone;
    const auto found = in->second.find(line);
    return found == in->second.end() ? kNone : found->second;
  }
  // The nodes of `name`: as written, or else in any case, as the assembler matches names
  // without OPTION CASEMAP:NONE.
  std::vector<uint32_t> named(std::string_view name) const {
    std::vector<uint32_t> nodes;
    const auto range = byName.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      nodes.push_back(it->second);
    if (nodes.empty()) {
      for (uint32_t n = 0; n < symbols.size(); ++n) {
        if (equalsIgnoreCase(symbols[n]->name, name)) nodes.push_back(n);
      }
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
  }
};

struct EndLine {
  std::string name;
  std::string_view file;
  int64_t line = 0;
};

// Which item each line of one file belongs to, as the file is read.
struct Owner {
  uint32_t procedure = kNone;   // the procedure open here
  uint32_t lastGlobal = kNone;  // the global the data lines since it go on declaring
  uint32_t topLabel = kNone;    // the last label outside procedures, which the code after it runs
  uint32_t previous = kNone;    // the owner of the line before, for a continued line
};

// Whether a line outside procedures, which declares nothing itself, goes on with the data of
// the global before it ('dd OFFSET B' under 'table dd OFFSET A').
bool continuesData(const DatatypeTable& datatypes, std::string_view word1) {
  return isDatatype(datatypes, word1, nullptr);
}

void readFile(AnalysisState& state, std::string_view file, Items& items, ReachGraph& graph,
              ReferenceCounter& counter, std::vector<EndLine>& ends) {
  LineReader reader(state.files);
  if (!reader.open(std::string(file))) return;
  MasmFileState masm;
  int64_t lineNumber = 0;
  Owner owner;
  const auto root = [&](uint32_t node) {
    graph.addRoot(node, {RootKind::kConservative, file, lineNumber});
  };
  readPassFourLines(
      reader, &masm, state.datatypes, nullptr, lineNumber,
      [&](std::string_view line, std::string_view counted, std::string_view word2) {
        std::string_view rest = line;
        const std::string_view word1 = takeCleanWord(rest);
        const uint32_t declared = masm.declaresNothing ? kNone : items.at(file, lineNumber);
        uint32_t from = kNone;  // the item the line belongs to; none: its names are roots
        bool closes = false;
        if (masm.inMacro) {
          // A macro body runs where it is invoked, which is not followed here.
        } else if (masm.declaresNothing) {
          from = owner.previous;
        } else if (owner.procedure != kNone) {
          from = owner.procedure;
          if (declared != kNone && items.kinds[declared] == ItemKind::kLabel) {
            items.procedure[declared] = owner.procedure;
            // Code jumped to runs on in its procedure.
            graph.addEdge(declared, owner.procedure);
          }
          closes = standsAsWord(line, "ENDP");
        } else if (declared != kNone && items.kinds[declared] == ItemKind::kProcedure &&
                   equalsIgnoreCase(word2, "proc")) {
          owner.procedure = from = declared;
        } else if (declared != kNone && items.kinds[declared] == ItemKind::kGlobal) {
          owner.lastGlobal = from = declared;
        } else if (declared != kNone && items.kinds[declared] == ItemKind::kLabel) {
          owner.topLabel = declared;
        } else if (!word1.empty() && word1[0] == '.') {
          owner.lastGlobal = owner.topLabel = kNone;  // a new segment
        } else if (owner.lastGlobal != kNone && continuesData(state.datatypes, word1)) {
          from = owner.lastGlobal;
        } else if (equalsIgnoreCase(word1, "end") && !word2.empty()) {
          ends.push_back({std::string(word2), file, lineNumber});
        }
        const auto name = [&](const Symbol* symbol) {
          const auto found = items.nodeOf.find(symbol);
          if (found == items.nodeOf.end()) return;
          const uint32_t node = found->second;
          if (from != kNone) {
            graph.addEdge(from, node);
            return;
          }
          // Code outside procedures is reached through the label above it, where there is
          // one, and conservatively from nowhere: it may be entered by falling into it.
          if (owner.topLabel != kNone && !masm.inMacro) graph.addEdge(owner.topLabel, node);
          root(node);
        };
        for (const Symbol* symbol : counter.referencedGlobals(counted, state.found.globalVars))
          name(symbol);
        if (countsProcLabelRefs(word2)) {
          for (const Symbol* symbol :
               counter.referencedProcsAndLabels(counted, state.found.procsAndLabels))
            name(symbol);
        }
        owner.previous = from;
        if (closes) owner.procedure = kNone;
        return true;
      });
  reader.close();
}

// The items whose lines name `node`, a label inside a procedure given as its procedure, whose
// line it is; `node` itself where only its own lines name it.
std::vector<uint32_t> usersOf(const Items& items, const ReachGraph& graph, uint32_t node) {
  std::vector<uint32_t> users;
  bool itself = graph.namesItself(node);
  for (uint32_t user : graph.users(node)) {
    if (items.kinds[user] == ItemKind::kLabel && items.procedure[user] != kNone) {
      // A label's edge to its own procedure is no line naming it.
      if (items.procedure[user] == node) continue;
      user = items.procedure[user];
    }
    if (user == node) {
      itself = true;
    } else if (std::find(users.begin(), users.end(), user) == users.end()) {
      users.push_back(user);
    }
  }
  if (users.empty() && itself) users.push_back(node);
  return users;
}

std::string place(const Symbol& symbol) {
  return std::string(symbol.name) + " (" + std::string(symbol.fileName) + ":" +
         std::to_string(symbol.line);
}

std::string whyLine(const Items& items, const ReachGraph& graph, uint32_t node, bool& live) {
  const Symbol& symbol = *items.symbols[node];
  std::string text = place(symbol) + "): ";
  live = graph.live(node);
  if (live) {
    const std::vector<uint32_t> chain = graph.chainTo(node);
    for (size_t i = 0; i < chain.size(); ++i) {
      if (i > 0) text += " -> ";
      text += place(*items.symbols[chain[i]]);
      if (i == 0) {
        const RootPlace& root = graph.rootOf(chain[0]);
        text += ", " + std::string(rootWord(root.kind));
        if (root.kind == RootKind::kEnd || root.kind == RootKind::kConservative)
          text += " at " + std::string(root.file) + ":" + std::to_string(root.line);
      }
      text += ")";
    }
    return text;
  }
  const std::vector<uint32_t> users = usersOf(items, graph, node);
  if (users.empty() || symbol.refCount == 0) return text + "unreferenced";
  text += "unreachable, used only by";
  for (size_t i = 0; i < users.size(); ++i)
    text += (i == 0 ? " " : ", ") + place(*items.symbols[users[i]]) + ")";
  return text;
}

}  // namespace

uint64_t wordKey(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hashBytes(lower);
}

const FileWords::Names* FileWords::namesIn(FileSystem& files, std::string_view file) {
  const auto held = files_.find(std::string(file));
  if (held != files_.end()) return held->second.has_value() ? &*held->second : nullptr;
  std::optional<Names>& names = files_[std::string(file)];
  LineReader reader(files);
  if (!reader.open(std::string(file))) return nullptr;
  names.emplace();
  MasmFileState masm;
  std::string_view text;
  int64_t lineNumber = 0;
  while (reader.read(kSourceReadLimit, &text)) {
    ++lineNumber;
    const std::string_view line = cleanView(text);
    if (line.empty() || !beginMasmLine(masm, line)) continue;
    std::string_view rest = line;
    takeCleanWord(rest);
    const bool procs = countsProcLabelRefs(takeCleanWord(rest));
    for (size_t at = 0; at < line.size();) {
      if (!isNameChar(line[at])) {
        ++at;
        continue;
      }
      const size_t start = at;
      while (at < line.size() && isNameChar(line[at]))
        ++at;
      if (at < line.size() && !endsWord(line[at], WordRule::kMasm)) continue;
      const uint64_t key = wordKey(line.substr(start, at - start));
      names->anyLine.emplace(key, lineNumber);
      if (procs) names->procLines.emplace(key, lineNumber);
    }
    endMasmLine(masm, 4, line);
  }
  return &*names;
}

ReachResult reachItems(AnalysisState& state, const ReachInputs& inputs,
                       std::deque<ItemUsers>& users) {
  ReachResult result;
  Items items;
  // '@@' labels are items too, though no line names them: '@F' and '@B' reach them, and pass 4
  // counted those. They live and die with their procedure.
  for (const Symbol& symbol : state.found.procsAndLabels)
    items.add(symbol, symbol.isLabel ? ItemKind::kLabel : ItemKind::kProcedure);
  for (const Symbol& symbol : state.found.globalVars)
    items.add(symbol, ItemKind::kGlobal);
  const auto nodes = static_cast<uint32_t>(items.symbols.size());
  ReachGraph graph(nodes);

  ReferenceCounter counter(state.references.options());
  counter.setWordRule(state.references.wordRule());
  std::vector<EndLine> ends;
  // A name of characters that can be no part of a name is no word: the words cannot tell it.
  bool wordsTell = inputs.words != nullptr;
  std::vector<uint64_t> keys;
  for (uint32_t n = 0; n < nodes && wordsTell; ++n) {
    const std::string_view name = items.symbols[n]->name;
    wordsTell = !name.empty() && std::all_of(name.begin(), name.end(), isNameChar);
    keys.push_back(wordKey(name));
  }
  std::unordered_set<std::string_view> read;
  for (const SourceFile& entry : state.sourceFiles) {
    if (entry.skip || entry.unreadable || !read.insert(entry.name).second) continue;
    const FileWords::Names* words = wordsTell && !items.declaredAt.contains(entry.name)
                                        ? inputs.words->namesIn(state.files, entry.name)
                                        : nullptr;
    if (words == nullptr) {
      readFile(state, entry.name, items, graph, counter, ends);
      continue;
    }
    for (uint32_t n = 0; n < nodes; ++n) {
      const auto& lines = items.kinds[n] == ItemKind::kGlobal ? words->anyLine : words->procLines;
      if (const auto found = lines.find(keys[n]); found != lines.end())
        graph.addRoot(n, {RootKind::kConservative, entry.name, found->second});
    }
  }

  for (const EndLine& end : ends) {
    for (const uint32_t node : items.named(end.name))
      graph.addRoot(node, {RootKind::kEnd, end.file, end.line});
  }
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
      const Symbol& symbol = *items.symbols[n];
      kept.items.push_back({items.kinds[n], symbol.fileName, symbol.line, symbol.name, {}});
    }
    applyKeepEntries(*inputs.keep, kept, state.settings.masm.names);
  }
  for (uint32_t n = 0; n < nodes; ++n) {
    const Symbol& symbol = *items.symbols[n];
    if (symbol.exported || outside.contains(symbol.name)) {
      graph.addRoot(n, {RootKind::kOutside, {}, 0});
    } else if (symbol.kept || (!kept.items.empty() && kept.items[n].kept)) {
      graph.addRoot(n, {RootKind::kKept, {}, 0});
    }
  }
  result.hasRoot = graph.hasPlainRoot();
  graph.solve();

  for (const std::string& name : inputs.why) {
    for (const uint32_t node : items.named(name)) {
      WhyAnswer answer;
      answer.name = name;
      answer.file = items.symbols[node]->fileName;
      answer.line = items.symbols[node]->line;
      answer.text = whyLine(items, graph, node, answer.live);
      result.answers.push_back(std::move(answer));
    }
  }

  std::vector<ReportItem> unreferenced = unreferencedItems(state);
  if (!result.hasRoot) {
    result.items = std::move(unreferenced);
    return result;
  }
  // Procedures by file and name, for the locals, which name theirs.
  std::unordered_map<std::string_view, std::unordered_map<std::string_view, uint32_t>> procs;
  for (uint32_t n = 0; n < nodes; ++n) {
    if (items.kinds[n] == ItemKind::kProcedure)
      procs[items.symbols[n]->fileName].emplace(items.symbols[n]->name, n);
  }
  const auto deadProcedure = [&](uint32_t procedure) {
    return procedure != kNone && !graph.live(procedure);
  };
  // Each item with the node it is, for the order of the report; locals come last, as they do.
  std::vector<std::pair<uint64_t, ReportItem>> ordered;
  std::vector<uint8_t> reported(nodes, 0);
  uint64_t localOrder = nodes;
  for (ReportItem& item : unreferenced) {
    if (item.kind == ItemKind::kLocal) {
      const auto in = procs.find(item.file);
      if (in != procs.end()) {
        const auto procedure = in->second.find(item.procedure);
        if (procedure != in->second.end() && deadProcedure(procedure->second)) continue;
      }
      ordered.emplace_back(localOrder++, item);
      continue;
    }
    const uint32_t node = items.at(item.file, item.line);
    if (node != kNone) {
      if (items.kinds[node] == ItemKind::kLabel && deadProcedure(items.procedure[node])) continue;
      // Nothing names an --entry, yet it lives; a kept one is counted as kept, as ever.
      if (graph.live(node) && !item.kept) continue;
      reported[node] = 1;
    }
    ordered.emplace_back(node != kNone ? node : localOrder++, item);
  }
  for (uint32_t n = 0; n < nodes; ++n) {
    if (reported[n] || graph.live(n)) continue;
    if (items.kinds[n] == ItemKind::kLabel && deadProcedure(items.procedure[n])) continue;
    const std::vector<uint32_t> named = usersOf(items, graph, n);
    // Referenced, yet from no line that was read here: it stays as --masm judges it.
    if (named.empty()) continue;
    ItemUsers& list = users.emplace_back();
    for (const uint32_t user : named) {
      const Symbol& symbol = *items.symbols[user];
      list.push_back({symbol.name, symbol.fileName, symbol.line});
    }
    const Symbol& symbol = *items.symbols[n];
    ReportItem item{items.kinds[n],  symbol.fileName, symbol.line, symbol.name, {},
                    symbol.kept != 0};
    item.usedBy = &list;
    ordered.emplace_back(n, item);
  }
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
  ReachResult result =
      reachItems(state, {outside, &keep, notes.report.entries, notes.report.why, words}, users);
  if (!result.hasRoot) reach.withoutRoot.emplace_back(program);
  for (const std::string& name : notes.report.entries) {
    const bool unknown = std::find(result.unknownEntries.begin(), result.unknownEntries.end(),
                                   name) != result.unknownEntries.end();
    if (!unknown && std::find(reach.entriesFound.begin(), reach.entriesFound.end(), name) ==
                        reach.entriesFound.end()) {
      reach.entriesFound.push_back(name);
    }
  }
  for (WhyAnswer& answer : result.answers) {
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
