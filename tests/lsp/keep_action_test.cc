// The "Keep this item" code action: the edit it offers, applied to the source, makes a real run
// keep the item out of its report.
#include "lsp/keep_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/positions.h"
#include "lsp/uri.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

constexpr std::string_view kSource =
    ".data\n"
    "unused dd 0\n"                // line 1 from 0
    "msg db \"a;b\", 0\n"          // 2: a ';' in quotes is no comment for the assembler
    "noted dd 0 ; spare\n"         // 3
    "kept dd 0 ; deadsym: keep\n"  // 4
    "used dd 0\n"
    ".code\n"
    "Start PROC\n"
    "  mov eax, used\n"
    "  ret\n"
    "Start ENDP\n"
    "END Start\n";

nlohmann::json diagnosticOn(int line, const std::string& code = "DS002") {
  return {{"range",
           {{"start", {{"line", line}, {"character", 0}}},
            {"end", {{"line", line}, {"character", 3}}}}},
          {"severity", 4},
          {"code", code},
          {"source", "deadsym"},
          {"message", "unreferenced"}};
}

nlohmann::json request(int first, int last, const std::vector<nlohmann::json>& diagnostics) {
  return {{"textDocument", {{"uri", uriFromPath("/p/main.asm")}}},
          {"range",
           {{"start", {{"line", first}, {"character", 0}}},
            {"end", {{"line", last}, {"character", 0}}}}},
          {"context", {{"diagnostics", nlohmann::json(diagnostics)}}}};
}

// `text` with the action's one edit made.
std::string applied(std::string text, const nlohmann::json& action) {
  const nlohmann::json& edits = action["edit"]["changes"][uriFromPath("/p/main.asm")];
  EXPECT_EQ(edits.size(), 1U);
  const nlohmann::json& start = edits[0]["range"]["start"];
  EXPECT_EQ(start, edits[0]["range"]["end"]);
  std::vector<std::string_view> lines = splitLines(text);
  const std::string_view line = lines[start["line"].get<size_t>()];
  const size_t at = static_cast<size_t>(line.data() - text.data()) +
                    byteOffset(line, start["character"].get<int64_t>());
  text.insert(at, edits[0]["newText"].get<std::string>());
  return text;
}

class KeepActionTest : public testing::Test {
 protected:
  KeepActionTest() : documents_(disk_) {
    documents_.setFolder("/p");
    disk_.add("/p/main.asm", kSource);
    snapshot_.arguments = {"--masm", "main.asm"};
    snapshot_.masm = true;
    snapshot_.rule = WordRule::kMasm;
    snapshot_.keepComments = true;
  }

  nlohmann::json actions(const nlohmann::json& params) const {
    return answerCodeAction(params, {snapshot_, documents_});
  }

  MemoryFileSystem disk_;
  OpenDocuments documents_;
  Snapshot snapshot_;
};

TEST_F(KeepActionTest, TheEditKeepsTheItemOutOfARealRun) {
  ASSERT_EQ(runInMemory(disk_, {"--masm", "/p/main.asm"}).status, 3);
  struct Case {
    int line;
    std::string_view edited;
  };
  const Case cases[] = {
      {1, "unused dd 0 ; deadsym: keep"},
      {2, "msg db \"a;b\", 0 ; deadsym: keep"},
      {3, "noted dd 0 ; spare deadsym: keep"},
  };
  for (const Case& c : cases) {
    const nlohmann::json offered = actions(request(c.line, c.line, {diagnosticOn(c.line)}));
    ASSERT_EQ(offered.size(), 1U) << c.edited;
    EXPECT_EQ(offered[0]["title"], "Keep this item");
    EXPECT_EQ(offered[0]["kind"], "quickfix");
    EXPECT_EQ(offered[0]["diagnostics"], nlohmann::json::array({diagnosticOn(c.line)}));
    const std::string text = applied(std::string(kSource), offered[0]);
    EXPECT_EQ(splitLines(text)[static_cast<size_t>(c.line)], c.edited);
    MemoryFileSystem edited;
    edited.add("/p/main.asm", text);
    EXPECT_EQ(runInMemory(edited, {"--masm", "/p/main.asm"}).status, 2) << c.edited;
  }
}

TEST_F(KeepActionTest, OfferedOnlyWhereTheRunReadsTheComment) {
  const std::vector<nlohmann::json> unused = {diagnosticOn(1)};
  EXPECT_EQ(actions(request(0, 5, unused)).size(), 1U);
  EXPECT_EQ(actions(request(2, 5, unused)).size(), 0U) << "outside the range";
  EXPECT_EQ(actions(request(0, 5, {diagnosticOn(4)})).size(), 0U) << "kept already";
  EXPECT_EQ(actions(request(0, 5, {diagnosticOn(1, "DS005")})).size(), 0U) << "no item";
  nlohmann::json other = diagnosticOn(1);
  other["source"] = "another tool";
  EXPECT_EQ(actions(request(0, 5, {other})).size(), 0U);
  // Two items of one line: one action, linked to both.
  EXPECT_EQ(
      actions(request(0, 5, {diagnosticOn(1), diagnosticOn(1, "DS003")}))[0]["diagnostics"].size(),
      2U);

  snapshot_.keepComments = false;
  EXPECT_EQ(actions(request(0, 5, unused)).size(), 0U) << "a run that reads no comments";
}

// Hostile requests: a diagnostic or a range before the first line asks for nothing (it once read
// memory before the document, or crashed); a line with a NUL byte is read by the run up to the
// NUL, so the comment goes before it, and once there the action is offered no more.
TEST_F(KeepActionTest, HostileLinesAndNulBytes) {
  for (const int line : {-1, -2, -1000000}) {
    EXPECT_EQ(actions(request(line, 5, {diagnosticOn(line)})).size(), 0U) << line;
    EXPECT_EQ(actions(request(0, 5, {diagnosticOn(line)})).size(), 0U) << line;
    EXPECT_EQ(actions(request(line, line, {diagnosticOn(1)})), nullptr) << line;
  }
  const std::string source = std::string(".data\nnul dd 0\0 trailing\n", 25) + "END\n";
  disk_.add("/p/main.asm", source);
  ASSERT_EQ(runInMemory(disk_, {"--masm", "/p/main.asm"}).status, 1);
  const nlohmann::json offered = actions(request(1, 1, {diagnosticOn(1)}));
  ASSERT_EQ(offered.size(), 1U);
  const std::string text = applied(source, offered[0]);
  EXPECT_EQ(splitLines(text)[1], std::string("nul dd 0 ; deadsym: keep\0 trailing", 34));
  MemoryFileSystem edited;
  edited.add("/p/main.asm", text);
  EXPECT_EQ(runInMemory(edited, {"--masm", "/p/main.asm"}).status, 0);
  disk_.add("/p/main.asm", text);
  EXPECT_EQ(actions(request(1, 1, {diagnosticOn(1)})).size(), 0U) << "kept already";
}

// A line longer than one read of the run is several of its lines, and the run reads a keep
// comment on the one that declares the item alone: the comment goes at the end of the editor's
// line where that is the declaring one's end and the comment keeps within one read, and is not
// offered otherwise.
TEST_F(KeepActionTest, OnLongLinesTheCommentGoesWhereTheRunReadsIt) {
  const std::string longLine = "first dd 0 ;" + std::string(1011, 'x') + "second dd 0";
  const std::string nearlyFull = "nearly dd 0 ; " + std::string(998, 'y');
  const std::string text = longLine + "\n" + nearlyFull + "\nthird dd 0\n";
  disk_.add("/p/main.asm", text);
  ASSERT_EQ(runInMemory(disk_, {"--masm", "/p/main.asm"}).status, 4);
  struct Case {
    int line;
    int character;
    std::string edited;  // the line after the edit; empty: none offered
  };
  const Case cases[] = {
      {0, 0, ""},  // first: the run reads the line's end apart
      {0, 1023, longLine + " ; deadsym: keep"},
      {1, 0, ""},  // the comment would not fit in one read
      {2, 0, "third dd 0 ; deadsym: keep"},
  };
  for (const Case& c : cases) {
    nlohmann::json diagnostic = diagnosticOn(c.line);
    diagnostic["range"]["start"]["character"] = c.character;
    const nlohmann::json offered = actions(request(0, 2, {diagnostic}));
    ASSERT_EQ(offered.size(), c.edited.empty() ? 0U : 1U) << c.line << ":" << c.character;
    if (c.edited.empty()) continue;
    const std::string edited = applied(text, offered[0]);
    EXPECT_EQ(splitLines(edited)[static_cast<size_t>(c.line)], c.edited);
    MemoryFileSystem files;
    files.add("/p/main.asm", edited);
    EXPECT_EQ(runInMemory(files, {"--masm", "/p/main.asm"}).status, 3) << c.edited;
  }
}

}  // namespace
}  // namespace deadsym
