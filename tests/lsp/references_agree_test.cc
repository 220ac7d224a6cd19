// The references the server lists for each declaration against the run's own verdict: an item
// the run reports has none, and every other item has some, under either reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/run.h"
#include "lsp/names_in_line.h"
#include "lsp/navigation.h"
#include "lsp/positions.h"
#include "lsp/uri.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// spare, idle, Skipped and Unused appear only where they are declared. total is used in both
// files, and count is declared both as a global and as Start's LOCAL.
constexpr std::string_view kMain =
    ".data\n"
    "count dd 0\n"
    "spare dd 0\n"
    "total dd 0 ; running sum\n"
    ".code\n"
    "Start PROC\n"
    "  LOCAL count:DWORD, idle:DWORD\n"
    "  mov count, 1\n"
    "  mov eax, total\n"
    "  call Helper\n"
    "  jmp Done\n"
    "Skipped:\n"
    "  nop\n"
    "Done:\n"
    "  ret\n"
    "Start ENDP\n"
    "Unused PROC\n"
    "  ret\n"
    "Unused ENDP\n"
    "END Start\n";
constexpr std::string_view kUtil =
    "Helper PROC\n"
    "  add total, 1\n"
    "  ret\n"
    "Helper ENDP\n";

TEST(ReferencesAgreeWithTheRun, NoneForEachReportedItemAndSomeForTheRest) {
  // Run once with --masm and once without, so that both readings must agree with the server.
  for (const bool masm : {true, false}) {
    MemoryFileSystem disk;
    disk.add("/p/main.asm", kMain);
    disk.add("/p/util.asm", kUtil);
    // Nothing is put, so text() reads the same disk the run reads.
    OpenDocuments documents(disk);
    documents.setFolder("/p");
    RunRecord record;
    RunOptions options;
    options.files = &disk;
    options.record = &record;
    Output nowhere;
    std::vector<const char*> argv = {"deadsym", "/p/main.asm", "/p/util.asm"};
    // "--masm" goes right after the program name, before the files.
    if (masm) argv.insert(argv.begin() + 1, "--masm");
    runDeadsym(static_cast<int>(argv.size()), argv.data(), nowhere, options);
    // Makes sure at least one reported item is checked.
    ASSERT_FALSE(record.unreferenced.empty());
    Snapshot snapshot;
    snapshot.files = record.files;
    snapshot.declarations = record.declarations;
    // Sorted with a function that returns its argument unchanged.
    sortDeclarations(snapshot.declarations, [](const std::string& name) { return name; });
    snapshot.unreferenced = record.unreferenced;
    snapshot.masm = record.masm;
    snapshot.rule = record.rule;
    const RequestContext context{snapshot, documents};
    for (const Declaration& declaration : snapshot.declarations) {
      const std::string text = documents.text(declaration.file).value_or("");
      // declaration.line counts from 1, while splitLines indexes from 0.
      const std::string_view line = splitLines(text)[static_cast<size_t>(declaration.line - 1)];
      const std::optional<ByteSpan> name = findName(line, declaration.name, snapshot.rule);
      // Stops this case, because name->begin is used below.
      ASSERT_TRUE(name) << declaration.name;
      const nlohmann::json params = {
          {"textDocument", {{"uri", uriFromPath(documents.absolute(declaration.file))}}},
          {"position",
           {{"line", declaration.line - 1}, {"character", utf16Column(line, name->begin)}}}};
      const bool reported = std::find(snapshot.unreferenced.begin(), snapshot.unreferenced.end(),
                                      declaration) != snapshot.unreferenced.end();
      // No context is sent, so the declaration's own place is left out and an item with no use
      // gets an empty answer.
      EXPECT_EQ(answerReferences(params, context).empty(), reported)
          << declaration.name << " at " << declaration.line << (masm ? " (--masm)" : "");
    }
  }
}

}  // namespace
}  // namespace deadsym
