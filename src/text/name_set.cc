/*
 * Keeps each name in names_ with its hash at the same place in hashes_, and finds it through the
 * index table by hash. A mask of the lengths held answers most absent names before any hash is
 * computed.
 */
#include "text/name_set.h"

#include "text/hash.h"

namespace deadsym {
namespace {

uint64_t lengthBit(size_t length) {
  // Lengths of 63 and more share bit 63, so a long name always passes the mask and is settled by
  // the table.
  return uint64_t{1} << (length < 63 ? length : 63);
}

}  // namespace

bool NameSet::add(std::string_view name) {
  if (contains(name)) return false;
  const uint64_t hash = hashBytes(name);
  names_.emplace_back(name);
  hashes_.push_back(hash);
  lengths_ |= lengthBit(name.size());
  table_.add(hash, static_cast<uint32_t>(names_.size() - 1),
             [&](uint32_t held) { return hashes_[held]; });
  return true;
}

bool NameSet::contains(std::string_view name) const {
  if ((lengths_ & lengthBit(name.size())) == 0) return false;
  const uint64_t hash = hashBytes(name);
  return table_
      .find(hash, [&](uint32_t held) { return hashes_[held] == hash && names_[held] == name; })
      .has_value();
}

}  // namespace deadsym
