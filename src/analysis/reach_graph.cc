/*
 * Turns the collected edges into sorted, repeat-free rows in both directions, then marks live
 * nodes by a breadth-first walk from the roots, noting for each reached node the node it was
 * reached from. The walk runs over the plain roots first and then the conservative ones, so parent
 * links favour plain chains. users() reads the reverse rows, and chainTo() follows the parent
 * links back to a root.
 */
#include "analysis/reach_graph.h"

#include <algorithm>

namespace deadsym {
namespace {

// Compressed rows of `pairs` (sorted by their first element): start[n] .. start[n + 1] index
// the second elements of node n's pairs.
void toRows(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, uint32_t nodes,
            std::vector<uint32_t>& start, std::vector<uint32_t>& to) {
  // start[from + 1] counts each node's pairs, and the running sum turns the counts into offsets.
  // Example: pairs (0,2),(0,3),(2,1) over 3 nodes give counts [0,2,0,1] and then start [0,2,2,3].
  // This holds only because the pairs arrive sorted by their first element, so `to` is filled row
  // by row.
  start.assign(nodes + 1, 0);
  to.clear();
  to.reserve(pairs.size());
  for (const auto& [from, target] : pairs) {
    ++start[from + 1];
    to.push_back(target);
  }
  for (uint32_t n = 0; n < nodes; ++n)
    start[n + 1] += start[n];
}

}  // namespace

std::string_view rootWord(RootKind kind) {
  switch (kind) {
    case RootKind::kEnd:
      return "END";
    case RootKind::kEntry:
      return "--entry";
    case RootKind::kOutside:
      return "used from outside";
    case RootKind::kKept:
      return "kept";
    case RootKind::kConservative:
      return "named outside any procedure";
    case RootKind::kNone:
      break;
  }
  // kNone has no word and yields the empty string.
  return "";
}

void ReachGraph::addEdge(uint32_t from, uint32_t to) {
  edges_.emplace_back(from, to);
}

void ReachGraph::addRoot(uint32_t node, RootPlace place) {
  RootPlace& root = roots_[node];
  const bool plain = place.kind != RootKind::kConservative;
  // A plain place replaces an empty or conservative root, so plainRoots_ grows at most once per
  // node. A second root of the same standing is ignored.
  if (root.kind == RootKind::kNone || (plain && root.kind == RootKind::kConservative)) {
    if (plain) ++plainRoots_;
    root = place;
  }
}

void ReachGraph::solve() {
  const uint32_t nodes = size();
  std::sort(edges_.begin(), edges_.end());
  // Without the repeats, users() lists each user once, and the walk meets each edge once.
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
  toRows(edges_, nodes, outStart_, outTo_);
  std::vector<std::pair<uint32_t, uint32_t>> reversed;
  reversed.reserve(edges_.size());
  for (const auto& [from, to] : edges_)
    reversed.emplace_back(to, from);
  std::sort(reversed.begin(), reversed.end());
  toRows(reversed, nodes, inStart_, inFrom_);
  // From here the rows hold the edges, and the pair list is freed.
  edges_.clear();
  edges_.shrink_to_fit();

  // Breadth first, so that each node's parent lies on a shortest chain from the roots of the
  // phase that reached it.
  std::vector<uint32_t> queue;
  const auto walk = [&](bool conservative) {
    // The second phase starts past the first phase's queue and skips nodes already live, so those
    // keep their plain-phase parents.
    size_t head = queue.size();
    for (uint32_t n = 0; n < nodes; ++n) {
      const RootKind kind = roots_[n].kind;
      if (kind == RootKind::kNone || live_[n]) continue;
      if ((kind == RootKind::kConservative) != conservative) continue;
      // A root keeps parent kNone, which ends chainTo's walk.
      live_[n] = 1;
      queue.push_back(n);
    }
    for (; head < queue.size(); ++head) {
      const uint32_t n = queue[head];
      for (uint32_t e = outStart_[n]; e < outStart_[n + 1]; ++e) {
        const uint32_t next = outTo_[e];
        if (live_[next]) continue;
        live_[next] = 1;
        parent_[next] = n;
        queue.push_back(next);
      }
    }
  };
  walk(false);
  walk(true);
}

std::vector<uint32_t> ReachGraph::users(uint32_t node) const {
  return {inFrom_.begin() + inStart_[node], inFrom_.begin() + inStart_[node + 1]};
}

std::vector<uint32_t> ReachGraph::chainTo(uint32_t node) const {
  std::vector<uint32_t> chain;
  // A node that is not live gets an empty chain.
  if (!live(node)) return chain;
  for (uint32_t n = node; n != kNone; n = parent_[n])
    chain.push_back(n);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace deadsym
