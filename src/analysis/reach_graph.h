// Which items a chain of references from an entry point reaches (--reach): the procedures,
// labels and globals as nodes, a line's references as edges from the item the line belongs to,
// and the entry points as roots.
#ifndef DEADSYM_ANALYSIS_REACH_GRAPH_H_
#define DEADSYM_ANALYSIS_REACH_GRAPH_H_

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace deadsym {

// Why a node is an entry point. The first four are the program's own word; a conservative root
// is a name that a line belonging to no item names (code outside any procedure, a macro body,
// a directive), which may run or be used in ways no item tells.
enum class RootKind : uint8_t { kNone, kEnd, kEntry, kOutside, kKept, kConservative };

// The words a chain gives a root: "END", "--entry", "outside", "kept", "outside procedures".
std::string_view rootWord(RootKind kind);

// Where a root was named: the END line, or the line belonging to no item.
struct RootPlace {
  RootKind kind = RootKind::kNone;
  std::string_view file;
  int64_t line = 0;
};

class ReachGraph {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  explicit ReachGraph(uint32_t nodes = 0) : roots_(nodes), live_(nodes), parent_(nodes, kNone) {}

  uint32_t size() const { return static_cast<uint32_t>(roots_.size()); }
  // A line belonging to `from` names `to`; a procedure that calls itself has an edge to itself,
  // which tells that it is named, if only by itself.
  void addEdge(uint32_t from, uint32_t to);
  // `node` is an entry point; of several, the first of each kind is kept, and a plain one is
  // preferred to a conservative one.
  void addRoot(uint32_t node, RootPlace place);
  bool hasPlainRoot() const { return plainRoots_ > 0; }

  // Walks from the roots: first from the plain ones, then from the conservative ones, so that
  // a chain through plain references is found wherever there is one.
  void solve();

  bool live(uint32_t node) const { return live_[node] != 0; }
  // The nodes whose lines name `node`, in node order.
  std::vector<uint32_t> users(uint32_t node) const;
  // A live node's shortest chain: its root first, the node last.
  std::vector<uint32_t> chainTo(uint32_t node) const;
  const RootPlace& rootOf(uint32_t node) const { return roots_[node]; }

 private:
  // Edges in both directions, sorted and without repeats once solve() has run.
  std::vector<std::pair<uint32_t, uint32_t>> edges_;
  std::vector<uint32_t> outStart_, outTo_, inStart_, inFrom_;
  std::vector<RootPlace> roots_;
  std::vector<uint8_t> live_;
  std::vector<uint32_t> parent_;
  uint32_t plainRoots_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_REACH_GRAPH_H_
