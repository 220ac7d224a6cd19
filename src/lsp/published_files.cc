/*
 * Groups a run's reported items by file and decides which files' diagnostic lists to make and
 * send. toMake() compares each file's items and stamp with the record of its sent list and keeps
 * the stamps of the files it chose. sent() is then called for each chosen file, reads those stamps
 * and updates the record, so toMake() must come first in each round.
 */
#include "lsp/published_files.h"

#include <utility>

#include "lsp/uri.h"

namespace deadsym {

std::map<std::string, FileItems> itemsByFile(const Snapshot& snapshot) {
  std::map<std::string, FileItems> byFile;
  for (const Declaration& item : snapshot.unreferenced)
    byFile[absoluteName(snapshot.folder, item.file)].items.push_back(item);
  // Only unreadable includes go to their includer's file; a source with no includer has no file to
  // show it in.
  for (const UnreadableSource& file : snapshot.unreadable) {
    if (!file.includer.empty())
      byFile[absoluteName(snapshot.folder, file.includer)].unreadable.push_back(file);
  }
  return byFile;
}

std::set<std::string> PublishedFiles::toMake(
    const std::map<std::string, FileItems>& now,
    const std::function<FileStamp(const std::string&)>& stampOf) {
  std::set<std::string> make;
  stamps_.clear();
  for (const auto& [path, items] : now) {
    const FileStamp stamp = stampOf(path);
    const auto it = sent_.find(path);
    // A file whose stamp is unknown is always made again, even if its items and earlier stamp
    // match.
    if (it != sent_.end() && stamp.known() && it->second.stamp == stamp &&
        it->second.items == items)
      continue;
    make.insert(path);
    stamps_.insert_or_assign(path, stamp);
  }
  // A file that was sent items and has none now is sent an empty list.
  for (const auto& [path, sent] : sent_) {
    if (!now.contains(path)) make.insert(path);
  }
  return make;
}

bool PublishedFiles::sent(const std::string& path, std::string list, FileItems items) {
  const auto it = sent_.find(path);
  if (items.items.empty() && items.unreadable.empty()) {
    // An empty list is sent only to clear one that was sent before; a file never sent one needs
    // nothing.
    if (it == sent_.end()) return false;
    sent_.erase(it);
    return true;
  }
  const auto stamp = stamps_.find(path);
  Sent next{std::move(list), std::move(items),
            stamp != stamps_.end() ? stamp->second : FileStamp()};
  // The same text as last sent still updates the record of items and stamp, but nothing is sent.
  if (it != sent_.end() && it->second.list == next.list) {
    it->second = std::move(next);
    return false;
  }
  sent_.insert_or_assign(path, std::move(next));
  return true;
}

}  // namespace deadsym
