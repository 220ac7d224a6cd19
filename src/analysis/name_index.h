// Finds, in one pass over a line, every name of a fixed set that occurs in it: an Aho-Corasick
// automaton over the bytes of the names, with case counting. The cost of a scan grows with the
// length of the line and the number of distinct names found, not with the size of the set.
#ifndef DEADSYM_ANALYSIS_NAME_INDEX_H_
#define DEADSYM_ANALYSIS_NAME_INDEX_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/match.h"

namespace deadsym {

class NameIndex {
 public:
  // Indexes `names`; name i is reported as id i. Names must be distinct.
  void build(const std::vector<std::string_view>& names);

  // Calls found(id, first) once for every indexed name that occurs in `text`, where `first` is
  // the index of its first occurrence. The order of the calls is unspecified.
  template <typename Found>
  void scan(std::string_view text, Found&& found);

  // For an index built over names in upper case: calls found(id) once for every name that
  // occurs in `text`, ignoring the case of A to Z, at a place followed by the end of the text
  // or by a word delimiter. Linear in the text and the names found, however the names nest.
  template <typename Found>
  void scanWholeWords(std::string_view text, Found&& found);

 private:
  struct Node {
    int32_t fail = 0;        // longest proper suffix of this node's text that is a trie node
    int32_t output = -1;     // nearest node on the fail chain (this one included) ending a name
    int32_t name = -1;       // the name that ends here, if any
    uint32_t firstEdge = 0;  // this node's edges: edges_[firstEdge, firstEdge + edgeCount)
    uint32_t edgeCount = 0;
  };
  struct Edge {
    unsigned char byte;
    int32_t target;
  };

  int32_t child(int32_t node, unsigned char byte) const;
  int32_t next(int32_t node, unsigned char byte) const;
  bool firstSighting(int32_t name);
  void newText();

  std::vector<Node> nodes_;
  std::vector<Edge> edges_;  // sorted by byte within each node
  std::array<int32_t, 256> rootNext_{};
  std::array<bool, 256> inSomeName_{};  // whether some name holds the byte
  std::vector<uint32_t> nameLength_;
  int32_t emptyName_ = -1;
  // seen_[id] == stamp_ once the name was reported for the current text.
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

inline int32_t NameIndex::child(int32_t node, unsigned char byte) const {
  const Node& n = nodes_[node];
  const Edge* first = edges_.data() + n.firstEdge;
  const Edge* last = first + n.edgeCount;
  if (n.edgeCount <= 8) {
    for (const Edge* e = first; e != last; ++e) {
      if (e->byte == byte) return e->target;
    }
    return -1;
  }
  while (first < last) {
    const Edge* mid = first + (last - first) / 2;
    if (mid->byte < byte) {
      first = mid + 1;
    } else {
      last = mid;
    }
  }
  return (first != edges_.data() + n.firstEdge + n.edgeCount && first->byte == byte) ? first->target
                                                                                     : -1;
}

inline int32_t NameIndex::next(int32_t node, unsigned char byte) const {
  // A byte that no name holds sends every node back to the root at once. Blanks and commas
  // are such bytes in most lines, and the walk down the fail chain it saves touches nodes
  // all over the trie.
  if (!inSomeName_[byte]) return 0;
  while (node != 0) {
    const int32_t target = child(node, byte);
    if (target >= 0) return target;
    node = nodes_[node].fail;
  }
  return rootNext_[byte];
}

inline bool NameIndex::firstSighting(int32_t name) {
  if (seen_[name] == stamp_) return false;
  seen_[name] = stamp_;
  return true;
}

inline void NameIndex::newText() {
  if (++stamp_ == 0) {  // the stamps wrapped: forget every old sighting
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
}

template <typename Found>
void NameIndex::scan(std::string_view text, Found&& found) {
  if (nodes_.empty()) return;
  newText();
  if (emptyName_ >= 0) {
    seen_[emptyName_] = stamp_;
    found(emptyName_, size_t{0});
  }
  int32_t node = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    node = next(node, static_cast<unsigned char>(text[i]));
    // Every name on the output chain is a suffix of the one before it; once a name on it was
    // already reported, so were all names after it, at its earlier occurrence.
    for (int32_t out = nodes_[node].output; out >= 0; out = nodes_[nodes_[out].fail].output) {
      const int32_t name = nodes_[out].name;
      if (!firstSighting(name)) break;
      found(name, i + 1 - nameLength_[name]);
    }
  }
}

template <typename Found>
void NameIndex::scanWholeWords(std::string_view text, Found&& found) {
  if (nodes_.empty()) return;
  newText();
  if (emptyName_ >= 0) {  // the empty name stands before the end of every text
    seen_[emptyName_] = stamp_;
    found(emptyName_);
  }
  int32_t node = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    node = next(node, static_cast<unsigned char>(upperAscii(text[i])));
    if (i + 1 < text.size() && !isWordDelimiter(text[i + 1])) continue;
    // The names that end here are this node's output chain. A walk stops at a name already
    // reported, since the walk that reported it went on to every name after it on the chain:
    // each name is walked over once per text, which keeps the scan linear.
    for (int32_t out = nodes_[node].output; out >= 0; out = nodes_[nodes_[out].fail].output) {
      const int32_t name = nodes_[out].name;
      if (!firstSighting(name)) break;
      found(name);
    }
  }
}

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_NAME_INDEX_H_
