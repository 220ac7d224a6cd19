/*
 * Reads list files and datatype files line by line through a reader that decodes UTF-16 files,
 * each kind cut at its own line limit. A list file's lines beginning with '!' load that datatype
 * file at once; every other line becomes a source entry kept in the name pool.
 */
#include "driver/input_files.h"

#include <cstring>

#include "text/clean.h"
#include "text/encodings.h"
#include "text/line_reader.h"

namespace deadsym {

int64_t loadListFile(const std::string& name, FileSystem& files, SourceFileList& sources,
                     NamePool& names, DatatypeTable& datatypes, Output& out,
                     std::vector<std::string>* unreadableDatatypes) {
  Utf16Files decoded(files, Utf16Files::kDecode);
  LineReader reader(decoded);
  if (!reader.open(name)) return -1;
  int64_t count = 0;
  // One byte beyond the limit holds the terminating NUL that trimListLine works on.
  char buffer[kListReadLimit + 1];
  std::string_view text;
  while (reader.read(kListReadLimit, &text)) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    trimListLine(buffer);
    if (buffer[0] == '!') {
      // The list file stays open while the datatype file is read to its end.
      const std::string datatypeFile = buffer + 1;
      if (!loadDatatypeFile(datatypeFile, files, datatypes)) {
        out.print(kErrorLoadingDatatypes, datatypeFile);
        if (unreadableDatatypes != nullptr) unreadableDatatypes->push_back(datatypeFile);
      }
    } else {
      // Every line not starting with '!', an empty one included, is appended and counted.
      sources.emplace_back(names, buffer);
      ++count;
    }
  }
  return count;
}

bool loadDatatypeFile(const std::string& name, FileSystem& files, DatatypeTable& datatypes) {
  Utf16Files decoded(files, Utf16Files::kDecode);
  LineReader reader(decoded);
  if (!reader.open(name)) return false;
  std::string_view text;
  while (reader.read(kDatatypeReadLimit, &text))
    datatypes.append(cleanView(text));
  return true;
}

}  // namespace deadsym
