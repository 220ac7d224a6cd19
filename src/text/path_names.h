// The folder separators of source names: lists and include lines written on Windows name
// folders with '\', others with '/', and one project often holds both.
#ifndef DEADSYM_TEXT_PATH_NAMES_H_
#define DEADSYM_TEXT_PATH_NAMES_H_

#include <string>
#include <string_view>

namespace deadsym {

inline bool isFolderSeparator(char c) {
  return c == '/' || c == '\\';
}

// `path` with each '\' written '/', the separator every system opens.
inline std::string withForwardSlashes(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

}  // namespace deadsym

#endif  // DEADSYM_TEXT_PATH_NAMES_H_
