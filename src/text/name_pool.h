// One copy of each text that many records name: the file a declaration was read from, the
// procedure a local belongs to. A record holds a view, not a copy of its own.
#ifndef DEADSYM_TEXT_NAME_POOL_H_
#define DEADSYM_TEXT_NAME_POOL_H_

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace deadsym {

class NamePool {
 public:
  NamePool() = default;
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;

  // The pool's copy of `text`, made the first time it is asked for. The view stays valid, and
  // its bytes stay NUL-terminated, for as long as the pool lives.
  std::string_view intern(std::string_view text) {
    if (const auto it = index_.find(text); it != index_.end()) return *it;
    const std::string& copy = texts_.emplace_back(text);  // a deque never moves its elements
    return *index_.insert(std::string_view(copy)).first;
  }

 private:
  std::deque<std::string> texts_;
  std::unordered_set<std::string_view> index_;
};

}  // namespace deadsym

#endif  // DEADSYM_TEXT_NAME_POOL_H_
