/*
 * Table-driven tests of the file URI and path helpers. pathFromUri percent-decodes a file URI into
 * a path and gives no value for a bad escape, another scheme or a bare "file:". uriFromPath
 * escapes a path so that pathFromUri gives it back unchanged. absoluteName resolves a name against
 * a folder, and fileNameKey builds comparison keys with or without case folding. Each check
 * streams the case's inputs, so a failure names its row.
 */
#include "lsp/uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace deadsym {
namespace {

// A decoded "%3A" gives ':' and the letter keeps its case ("c:/x.asm"), and a drive path loses the
// slash before its letter. The scheme matches in any case. A "localhost" host is dropped, while
// any other host becomes a UNC path "//server/...". Escaped bytes decode to the raw bytes, with no
// check that they form UTF-8.
TEST(Uri, PathsFromUris) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///home/me/a.asm", "/home/me/a.asm"},
      {"file:///home/me/a%20b.asm", "/home/me/a b.asm"},
      {"file:///c%3A/x.asm", "c:/x.asm"},
      {"file:///C:/src/x.asm", "C:/src/x.asm"},
      {"FILE:///x.asm", "/x.asm"},
      {"file://localhost/x.asm", "/x.asm"},
      {"file://server/share/x.asm", "//server/share/x.asm"},
      {"file:///%C3%A9t%C3%A9.asm", "/\xC3\xA9t\xC3\xA9.asm"},
      {"file:///bad%2", std::nullopt},
      {"file:///bad%zz", std::nullopt},
      {"http://x/y.asm", std::nullopt},
      {"file:", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pathFromUri(c.uri), c.path) << c.uri;
}

// uriFromPath escapes space, '#' and '%' as %20, %23 and %25, and bytes outside ASCII as %XX. A
// UNC path's server becomes the URI's host.
TEST(Uri, UrisFromPathsGoBackToThem) {
  struct Case {
    const char* path;
    const char* uri;
  };
  const Case cases[] = {
      {"/home/me/a.asm", "file:///home/me/a.asm"},
      {"/home/me/a b#1%.asm", "file:///home/me/a%20b%231%25.asm"},
      {"c:/x.asm", "file:///c:/x.asm"},
      {"/\xC3\xA9.asm", "file:///%C3%A9.asm"},
      {"//server/share/x.asm", "file://server/share/x.asm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uriFromPath(c.path), c.uri);
    // The round trip requires pathFromUri to undo uriFromPath exactly, byte for byte, for each
    // row.
    EXPECT_EQ(pathFromUri(uriFromPath(c.path)), c.path);
  }
  // Backslashes turn into slashes only on the way to a URI. These rows are not round-tripped,
  // because the path that comes back has forward slashes.
  EXPECT_EQ(uriFromPath("c:\\src\\x.asm"), "file:///c:/src/x.asm");
  EXPECT_EQ(uriFromPath("\\\\server\\share\\x.asm"), "file://server/share/x.asm");
}

// An absolute name (leading slash, drive or UNC) ignores the folder, and backslashes count as
// slashes. "." and empty segments drop out, and ".." removes one segment but never climbs above
// the root, the drive or the share. For example, "/" with ".." stays "/", and "c:/p" with
// "../../a.asm" gives "c:/a.asm".
TEST(Uri, NamesMadeAbsoluteInTheFolder) {
  struct Case {
    const char* folder;
    const char* name;
    const char* absolute;
  };
  // Exactly two leading slashes make a UNC name: "///x.asm" is a plain root path and comes out as
  // "/x.asm".
  const Case cases[] = {
      {"/p", "a.asm", "/p/a.asm"},
      {"/p", "./src/../a.asm", "/p/a.asm"},
      {"/p/", "src//a.asm", "/p/src/a.asm"},
      {"/p", "/q/a.asm", "/q/a.asm"},
      {"/p", "inc\\w.inc", "/p/inc/w.inc"},
      {"/p", "../a.asm", "/a.asm"},
      {"/", "..", "/"},
      {"/p", "c:\\x\\a.asm", "c:/x/a.asm"},
      {"c:/p", "a.asm", "c:/p/a.asm"},
      {"c:/p", "../../a.asm", "c:/a.asm"},
      // A UNC name keeps its two slashes, and ".." does not climb above its share.
      {"/p", "//server/share/x.asm", "//server/share/x.asm"},
      {"/p", "\\\\server\\share\\src\\..\\x.asm", "//server/share/x.asm"},
      {"//server/share/p", "../../../x.asm", "//server/share/x.asm"},
      {"/p", "///x.asm", "/x.asm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(absoluteName(c.folder, c.name), c.absolute) << c.folder << " " << c.name;
}

// With folding on, keys ignore ASCII case in every part, the drive letter and UNC server and share
// included. With it off, bytes are compared as they are. The two-byte UTF-8 forms of é and É
// differ in their second byte, so they stay apart either way.
TEST(Uri, NamesOfOneFile) {
  struct Case {
    const char* a;
    const char* b;
    bool sameIgnoringCase;  // Windows
    bool same;              // elsewhere
  };
  const Case cases[] = {
      {"C:/Src/A.asm", "c:/src/a.asm", true, false},
      {"c:/src/a.asm", "C:/src/a.asm", true, false},
      {"//Server/Share/x.ASM", "//server/share/x.asm", true, false},
      {"/p/a.asm", "/p/a.asm", true, true},
      {"/p/a.asm", "/p/b.asm", false, false},
      {"/p/\xC3\xA9.asm", "/p/\xC3\x89.asm", false, false},  // case outside ASCII is not folded
  };
  for (const Case& c : cases) {
    // Only equality of the two keys is checked, so the form of a key is free to change.
    EXPECT_EQ(fileNameKey(c.a, true) == fileNameKey(c.b, true), c.sameIgnoringCase)
        << c.a << " " << c.b;
    EXPECT_EQ(fileNameKey(c.a, false) == fileNameKey(c.b, false), c.same) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace deadsym
