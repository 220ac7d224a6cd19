#include "analysis/reach_recorder.h"

#include <algorithm>

#include "analysis/masm_reading.h"
#include "analysis/references.h"
#include "text/clean.h"
#include "text/match.h"

namespace deadsym {

ReachRecorder::ReachRecorder(const SymbolList& procsAndLabels, const SymbolList& globals)
    : procsAndLabels_(procsAndLabels), globals_(globals) {
  const size_t nodes = procsAndLabels.size() + globals.size();
  symbols_.reserve(nodes);
  kinds_.reserve(nodes);
  nodeOf_.reserve(nodes);
  const auto add = [&](const Symbol& symbol, ItemKind kind) {
    const auto node = static_cast<uint32_t>(symbols_.size());
    symbols_.push_back(&symbol);
    kinds_.push_back(kind);
    nodeOf_.emplace(&symbol, node);
    declared_[symbol.fileName].emplace_back(symbol.line, node);
  };
  // '@@' labels are items too, though no line names them: '@F' and '@B' reach them, and pass 4
  // counts those. They live and die with their procedure.
  for (const Symbol& symbol : procsAndLabels)
    add(symbol, symbol.isLabel ? ItemKind::kLabel : ItemKind::kProcedure);
  for (const Symbol& symbol : globals)
    add(symbol, ItemKind::kGlobal);
  procedure_.assign(nodes, kNone);
  // The name nodes, numbered after the items: procedures and labels apart from globals, since
  // a PROC, ENDP or PROTO line names globals alone. A name of one item is that item's node.
  std::unordered_map<std::string_view, uint32_t> names[2];
  const auto namesOf = [&](uint32_t n) -> auto& {
    return names[kinds_[n] == ItemKind::kGlobal ? 1 : 0];
  };
  for (uint32_t n = 0; n < nodes; ++n)
    ++namesOf(n)[symbols_[n]->name];
  nameOf_.resize(nodes);
  auto next = static_cast<uint32_t>(nodes);
  for (uint32_t n = 0; n < nodes; ++n) {
    uint32_t& name = namesOf(n)[symbols_[n]->name];
    if (name == 1) {
      nameOf_[n] = n;
      continue;
    }
    // Still a count (2 or more, below the first name node's number): numbered now.
    if (name < nodes) name = next++;
    nameOf_[n] = name;
  }
  graph_ = ReachGraph(next);
  for (uint32_t n = 0; n < nodes; ++n) {
    if (nameOf_[n] != n) graph_.addEdge(nameOf_[n], n);
  }
  for (auto& [file, lines] : declared_)
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

uint32_t ReachRecorder::declaredAt(std::string_view file, int64_t line) const {
  const auto in = declared_.find(file);
  if (in == declared_.end()) return kNone;
  const auto at = std::lower_bound(in->second.begin(), in->second.end(), std::pair(line, 0u),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return at != in->second.end() && at->first == line ? at->second : kNone;
}

std::vector<uint32_t> ReachRecorder::named(std::string_view name) const {
  std::vector<uint32_t> nodes;
  for (uint32_t n = 0; n < size(); ++n) {
    if (symbols_[n]->name == name) nodes.push_back(n);
  }
  if (nodes.empty()) {
    for (uint32_t n = 0; n < size(); ++n) {
      if (equalsIgnoreCase(symbols_[n]->name, name)) nodes.push_back(n);
    }
  }
  return nodes;
}

void ReachRecorder::beginFile(std::string_view file) {
  file_ = file;
  taken_.insert(file);
  const auto in = declared_.find(file);
  fileDeclared_ = in == declared_.end() ? nullptr : &in->second;
  nextDeclared_ = 0;
  owner_ = Owner{};
}

void ReachRecorder::name(const Symbol* symbol, uint32_t from, int64_t lineNumber) {
  const auto found = nodeOf_.find(symbol);
  if (found == nodeOf_.end()) return;
  const uint32_t name = nameOf_[found->second];
  // Every record of the name comes back for the line: the name is taken once.
  if (std::find(lineNamed_.begin(), lineNamed_.end(), name) != lineNamed_.end()) return;
  lineNamed_.push_back(name);
  if (from != kNone) {
    graph_.addEdge(from, name);
    return;
  }
  // Code outside procedures is reached through the label above it, where there is one, and
  // conservatively from nowhere: it may be entered by falling into it.
  if (owner_.topLabel != kNone) graph_.addEdge(owner_.topLabel, name);
  graph_.addRoot(name, {RootKind::kConservative, file_, lineNumber});
}

void ReachRecorder::line(int64_t lineNumber, const MasmFileState& masm, std::string_view line,
                         std::string_view counted, std::string_view word1, std::string_view word2,
                         const DatatypeTable& datatypes, ReferenceCounter& counter, bool counts) {
  uint32_t declared = kNone;
  if (fileDeclared_ != nullptr) {
    const auto& lines = *fileDeclared_;
    while (nextDeclared_ < lines.size() && lines[nextDeclared_].first < lineNumber)
      ++nextDeclared_;
    if (nextDeclared_ < lines.size() && lines[nextDeclared_].first == lineNumber &&
        !masm.declaresNothing) {
      declared = lines[nextDeclared_].second;
    }
  }
  uint32_t from = kNone;  // the item the line belongs to; none: what it names are entry points
  bool closes = false;
  if (masm.inMacro) {
    // A macro body runs where it is invoked, which is not followed here.
  } else if (masm.declaresNothing) {
    from = owner_.previous;
  } else if (owner_.procedure != kNone) {
    from = owner_.procedure;
    if (declared != kNone && kinds_[declared] == ItemKind::kLabel) {
      procedure_[declared] = owner_.procedure;
      // Code jumped to runs on in its procedure.
      graph_.addEdge(declared, owner_.procedure);
    }
    // As pass 3 closes a procedure: at ENDP standing as a word of its own anywhere.
    closes = findEndWords(line).endp && standsAsWord(line, "ENDP");
  } else if (declared != kNone && kinds_[declared] == ItemKind::kProcedure &&
             equalsIgnoreCase(word2, "proc")) {
    owner_.procedure = from = declared;
    // 'start:' right above a PROC runs on into it: the code falls into the procedure.
    if (owner_.labelLast) {
      graph_.addEdge(owner_.topLabel, declared);
      graph_.addRoot(declared, {RootKind::kConservative, file_, lineNumber});
    }
  } else if (declared != kNone && kinds_[declared] == ItemKind::kGlobal) {
    owner_.lastGlobal = from = declared;
  } else if (declared != kNone && kinds_[declared] == ItemKind::kLabel) {
    owner_.topLabel = declared;
  } else if (!word1.empty() && word1[0] == '.') {
    owner_.lastGlobal = owner_.topLabel = kNone;  // a new segment
  } else if (equalsIgnoreCase(word1, "end") && !word2.empty()) {
    ends_.push_back({std::string(word2), file_, lineNumber});
  }
  // 'dd OFFSET B' under 'table dd OFFSET A' goes on with the global's data; asked only of a
  // line that names something, since most lines of a data section name nothing.
  bool dataAsked = from != kNone || owner_.lastGlobal == kNone || declared != kNone ||
                   masm.inMacro || masm.declaresNothing || owner_.procedure != kNone;
  lineNamed_.clear();
  const auto named = [&](const Symbol* symbol) {
    if (counts) ++symbol->refCount;
    if (!dataAsked) {
      dataAsked = true;
      if (isDatatype(datatypes, word1, nullptr)) from = owner_.lastGlobal;
    }
    name(symbol, from, lineNumber);
  };
  for (const Symbol* symbol : counter.referencedGlobals(counted, globals_))
    named(symbol);
  if (countsProcLabelRefs(word2)) {
    for (const Symbol* symbol : counter.referencedProcsAndLabels(counted, procsAndLabels_))
      named(symbol);
  }
  owner_.previous = from;
  owner_.labelLast = owner_.procedure == kNone && declared != kNone && from == kNone &&
                     kinds_[declared] == ItemKind::kLabel;
  if (closes) owner_.procedure = kNone;
}

}  // namespace deadsym
