// File URIs and the names the runs use: percent-decoding, Windows drive letters, names joined
// to the workspace folder.
#ifndef DEADSYM_LSP_URI_H_
#define DEADSYM_LSP_URI_H_

#include <optional>
#include <string>
#include <string_view>

namespace deadsym {

// The absolute name a `file:` URI names, '/' separated: "file:///c%3A/x.asm" gives
// "c:/x.asm", "file:///home/a%20b.asm" "/home/a b.asm". Nothing for another scheme or a
// percent sign not followed by two hex digits.
std::optional<std::string> pathFromUri(std::string_view uri);

// The `file:` URI of an absolute name ('/' or '\\' separated): bytes other than letters,
// digits and "-._~/" percent-encoded, a drive letter given as "/c:", the server of a UNC name
// ("//server/share/x") as the URI's authority.
std::string uriFromPath(std::string_view path);

// `name` made absolute in `folder` (unless it already is: "/x", "c:/x", "c:\\x",
// "//server/share/x"), '\\' made '/', and "." and "dir/.." parts removed.
std::string absoluteName(std::string_view folder, std::string_view name);

// An absolute name as names of one file compare: byte for byte, or, where the file system
// ignores case (`ignoreCase`: Windows), with A to Z as a to z, the drive letter too
// ("C:/Src/A.asm" and "c:/src/a.asm" are one file). Letters outside ASCII are left as they are.
std::string fileNameKey(std::string_view path, bool ignoreCase);

}  // namespace deadsym

#endif  // DEADSYM_LSP_URI_H_
