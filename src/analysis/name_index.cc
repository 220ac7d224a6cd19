#include "analysis/name_index.h"

#include <algorithm>
#include <numeric>

namespace deadsym {

void NameIndex::build(const std::vector<std::string_view>& names) {
  nodes_.assign(1, Node());
  edges_.clear();
  nameLength_.assign(names.size(), 0);
  seen_.assign(names.size(), 0);
  stamp_ = 0;
  emptyName_ = -1;

  // The trie, built from the names in sorted order: a name shares its path with the one before
  // it up to their common prefix, so no lookup of existing edges is needed, and every node
  // gets its edges in increasing byte order.
  std::vector<uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
  struct RawEdge {
    int32_t parent;
    unsigned char byte;
    int32_t target;
  };
  inSomeName_.fill(false);
  std::vector<RawEdge> raw;
  std::vector<int32_t> path{0};  // path[k]: the node for the first k bytes of the last name
  std::string_view previous;
  for (uint32_t id : order) {
    const std::string_view name = names[id];
    nameLength_[id] = static_cast<uint32_t>(name.size());
    if (name.empty()) {
      emptyName_ = static_cast<int32_t>(id);
      continue;
    }
    size_t common = 0;
    while (common < name.size() && common < previous.size() && name[common] == previous[common]) {
      ++common;
    }
    path.resize(common + 1);
    for (size_t k = common; k < name.size(); ++k) {
      const int32_t node = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back();
      raw.push_back({path.back(), static_cast<unsigned char>(name[k]), node});
      inSomeName_[static_cast<unsigned char>(name[k])] = true;
      path.push_back(node);
    }
    nodes_[path.back()].name = static_cast<int32_t>(id);
    previous = name;
  }

  // Group the edges by parent; within a parent they already stand in byte order.
  for (const RawEdge& e : raw)
    ++nodes_[e.parent].edgeCount;
  uint32_t start = 0;
  for (Node& n : nodes_) {
    n.firstEdge = start;
    start += n.edgeCount;
  }
  edges_.resize(raw.size());
  std::vector<uint32_t> filled(nodes_.size(), 0);
  for (const RawEdge& e : raw) {
    edges_[nodes_[e.parent].firstEdge + filled[e.parent]++] = {e.byte, e.target};
  }
  rootNext_.fill(0);
  const Node& root = nodes_[0];
  for (uint32_t k = 0; k < root.edgeCount; ++k) {
    const Edge& e = edges_[root.firstEdge + k];
    rootNext_[e.byte] = e.target;
  }

  // Failure and output links, breadth first so that every shorter text is done before it is
  // needed. Children of the root fail to the root.
  std::vector<int32_t> queue;
  for (uint32_t k = 0; k < root.edgeCount; ++k)
    queue.push_back(edges_[root.firstEdge + k].target);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t node = queue[head];
    Node& n = nodes_[node];
    n.output = n.name >= 0 ? node : nodes_[n.fail].output;
    for (uint32_t k = 0; k < n.edgeCount; ++k) {
      const Edge& e = edges_[n.firstEdge + k];
      nodes_[e.target].fail = next(n.fail, e.byte);
      queue.push_back(e.target);
    }
  }
}

}  // namespace deadsym
