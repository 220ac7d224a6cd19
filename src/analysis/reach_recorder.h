// --reach: whose line names which item. A file's lines are taken in order, as pass 4 reads
// them (or as the reach step reads them again where pass 4 did not); each line belongs to the
// procedure open there, to the global it declares or goes on declaring, or to no item, and
// each item it names is an edge from its owner, or an entry point where it has none.
#ifndef DEADSYM_ANALYSIS_REACH_RECORDER_H_
#define DEADSYM_ANALYSIS_REACH_RECORDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/masm_file.h"
#include "analysis/reach_graph.h"
#include "analysis/reference_counter.h"
#include "analysis/report.h"
#include "analysis/symbol.h"
#include "text/datatypes.h"

namespace deadsym {

// The name on an END line: the program's entry point.
struct EndLine {
  std::string name;
  std::string_view file;
  int64_t line = 0;
};

class ReachRecorder {
 public:
  static constexpr uint32_t kNone = ReachGraph::kNone;

  // The procedures and labels, then the globals, become the nodes, in the order of their
  // lists. REQUIRES: the lists are complete (pass 3 is over), and outlive the recorder.
  ReachRecorder(const SymbolList& procsAndLabels, const SymbolList& globals);

  // A file is taken up from its first line: outside any procedure.
  void beginFile(std::string_view file);
  // One line of the file, as pass 4 reads it: `counted` is the line as references are counted
  // in it, `word1` and `word2` its first words. When `counts`, each item it names gains a
  // reference, as pass 4's counting would give it.
  void line(int64_t lineNumber, const MasmFileState& masm, std::string_view line,
            std::string_view counted, std::string_view word1, std::string_view word2,
            const DatatypeTable& datatypes, ReferenceCounter& counter, bool counts);

  // The items are the first nodes of the graph; after them stands a node for each name that
  // several items have (of procedures and labels, or of globals), with an edge to each. A line
  // names a name, not a record, so a call to one of 300 WndProcs is one edge, not 300; a name
  // of one item is that item's own node.
  uint32_t size() const { return static_cast<uint32_t>(symbols_.size()); }
  bool isItem(uint32_t node) const { return node < size(); }
  uint32_t nameNodeOf(uint32_t item) const { return nameOf_[item]; }
  const Symbol& symbol(uint32_t node) const { return *symbols_[node]; }
  ItemKind kind(uint32_t node) const { return kinds_[node]; }
  // For a label inside a procedure: that procedure's node.
  uint32_t procedureOf(uint32_t node) const { return procedure_[node]; }
  // The node declared on `line` of `file`, if any.
  uint32_t declaredAt(std::string_view file, int64_t line) const;
  // Whether the lines of `file` were taken (beginFile).
  bool took(std::string_view file) const { return taken_.contains(file); }
  // Whether `file` declares any item.
  bool declaresIn(std::string_view file) const { return declared_.contains(file); }
  // The nodes of `name`: as written, or else in any case, as the assembler matches names
  // without OPTION CASEMAP:NONE.
  std::vector<uint32_t> named(std::string_view name) const;

  ReachGraph& graph() { return graph_; }
  const std::vector<EndLine>& ends() const { return ends_; }

 private:
  // Which item the lines of the file being read belong to.
  struct Owner {
    uint32_t procedure = kNone;   // the procedure open here
    uint32_t lastGlobal = kNone;  // the global whose data the lines since it go on declaring
    uint32_t topLabel = kNone;    // the last label outside procedures: code after it runs it
    uint32_t previous = kNone;    // the owner of the line before, for a continued line
    bool labelLast = false;       // the line before was topLabel's own
  };

  void name(const Symbol* symbol, uint32_t from, int64_t lineNumber);

  const SymbolList& procsAndLabels_;
  const SymbolList& globals_;
  std::vector<const Symbol*> symbols_;
  std::vector<ItemKind> kinds_;
  std::vector<uint32_t> procedure_;
  std::vector<uint32_t> nameOf_;     // each item's name node
  std::vector<uint32_t> lineNamed_;  // the name nodes the line being taken named so far
  std::unordered_map<const Symbol*, uint32_t> nodeOf_;
  // Each file's declarations by line, in line order.
  std::unordered_map<std::string_view, std::vector<std::pair<int64_t, uint32_t>>> declared_;
  ReachGraph graph_;
  std::vector<EndLine> ends_;

  std::unordered_set<std::string_view> taken_;
  std::string_view file_;
  const std::vector<std::pair<int64_t, uint32_t>>* fileDeclared_ = nullptr;
  size_t nextDeclared_ = 0;  // lines are taken in order: where the search goes on
  Owner owner_;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REACH_RECORDER_H_
