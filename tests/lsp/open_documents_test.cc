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

// An overlay copies nothing and sees the texts as they stood when it was made, however many
// puts and closes come after it (a burst of thousands of opens cost each open a copy of every
// document before); the edit that put a text is its version.
TEST(OpenDocuments, AnOverlaySeesTheTextsAsTheyStoodWhenItWasMade) {
  MemoryFileSystem disk;
  disk.add("/p/a.asm", "on disk");
  OpenDocuments documents(disk, false);
  documents.setFolder("/p");
  documents.put("/p/a.asm", "first");
  const std::unique_ptr<DocumentsOverlay> early = documents.overlay();
  for (int i = 0; i < 1000; ++i)
    documents.put("/p/d" + std::to_string(i) + ".asm", "L" + std::to_string(i) + ":\n");
  documents.put("/p/a.asm", "second");
  const std::unique_ptr<DocumentsOverlay> middle = documents.overlay();
  documents.remove("/p/a.asm");
  const std::unique_ptr<DocumentsOverlay> late = documents.overlay();
  documents.put("/p/a.asm", "third");
  EXPECT_EQ(readWholeFile(*early, "a.asm"), "first");
  EXPECT_EQ(readWholeFile(*early, "d5.asm"), std::nullopt);
  EXPECT_EQ(early->list("/p").size(), 1u);
  EXPECT_EQ(readWholeFile(*middle, "a.asm"), "second");
  EXPECT_EQ(readWholeFile(*middle, "d5.asm"), "L5:\n");
  EXPECT_EQ(middle->list("/p").size(), 1001u);
  EXPECT_EQ(readWholeFile(*late, "a.asm"), "on disk");
  EXPECT_EQ(late->editOf("a.asm"), std::nullopt);
  EXPECT_EQ(documents.text("a.asm"), "third");
  EXPECT_NE(early->versionOf("a.asm"), middle->versionOf("a.asm"));
  EXPECT_EQ(middle->editOf("/p/a.asm"), uint64_t{1002});
}

}  // namespace
}  // namespace deadsym
