// The editor's texts in front of the disk: which names reach an open document.
#include "lsp/open_documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/file_system.h"

namespace deadsym {
namespace {

// Where names that differ only in case are one file (Windows), a document opened under one
// spelling stands in for the file under every other, for the requests and for the runs alike;
// elsewhere the other spelling is another file, read from the disk.
TEST(OpenDocuments, NamesReachTheDocumentAsTheFileSystemComparesThem) {
  struct Case {
    const char* name;
    bool ignoreCase;
    const char* text;  // what the documents and their overlay read
  };
  const Case cases[] = {
      {"C:/Src/A.asm", false, "open"},    {"C:/Src/A.asm", true, "open"},
      {"c:/src/a.asm", false, "on disk"}, {"c:/src/a.asm", true, "open"},
      {"C:/SRC/a.ASM", true, "open"},     {"c:\\src\\.\\a.asm", true, "open"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.add("C:/Src/A.asm", "on disk");
    disk.add("c:/src/a.asm", "on disk");
    OpenDocuments documents(disk, c.ignoreCase);
    documents.setFolder("c:/src");
    documents.put("C:/Src/A.asm", "open");
    EXPECT_EQ(documents.text(c.name), c.text) << c.name << " " << c.ignoreCase;
    const std::unique_ptr<FileSystem> overlay = documents.overlay();
    EXPECT_EQ(readWholeFile(*overlay, c.name), c.text) << c.name << " " << c.ignoreCase;
    // Closed under this spelling: the disk again.
    documents.remove(c.name);
    EXPECT_EQ(documents.text("C:/Src/A.asm"), std::string(c.text) == "open" ? "on disk" : "open")
        << c.name << " " << c.ignoreCase;
  }
}

// A document not yet saved is listed in its folder once, whichever way its name is spelt.
TEST(OpenDocuments, AnUnsavedDocumentIsListedOnce) {
  MemoryFileSystem disk;
  disk.add("c:/p/Main.asm", "x");
  OpenDocuments documents(disk, true);
  documents.setFolder("c:/p");
  documents.put("C:/P/MAIN.ASM", "y");
  documents.put("c:/p/New.asm", "z");
  std::vector<std::string> names = documents.overlay()->list("c:/p");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Main.asm", "New.asm"}));
}

}  // namespace
}  // namespace deadsym
