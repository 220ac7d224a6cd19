// A set of names compared with case counting, that only ever grows: the datatypes a run learns
// from its datatype files, structures and aliases. Include files commonly define thousands of
// them, and pass 3 asks about the second word of nearly every line, most answers no.
#ifndef DEADSYM_TEXT_NAME_SET_H_
#define DEADSYM_TEXT_NAME_SET_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/index_table.h"

namespace deadsym {

class NameSet {
 public:
  // Adds `name` unless the set holds it; true if it was added.
  bool add(std::string_view name);
  bool contains(std::string_view name) const;
  size_t size() const { return names_.size(); }
  // Its names, each once, in the order they were added.
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
  std::vector<uint64_t> hashes_;  // of names_, so that growing the table hashes nothing again
  IndexTable table_;
  // Bit k (k < 63): some name is k bytes long; bit 63: one is longer. Most words asked about
  // are of a length no name has, and are answered without hashing them.
  uint64_t lengths_ = 0;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_NAME_SET_H_
