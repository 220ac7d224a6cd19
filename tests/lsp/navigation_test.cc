// Definition, references and the outline of a file, asked as an editor asks them, on a small
// project in memory whose declarations are those a --masm run of it makes.
#include "lsp/navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/handlers.h"
#include "lsp/keep_action.h"
#include "lsp/names_in_line.h"
#include "lsp/positions.h"
#include "lsp/uri.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

// Line numbers from 1 in the comments, as the declarations count them.
constexpr std::string_view kMain =
    ".data\n"                     // 1
    "count dd 0\n"                // 2
    "total dd 0 ; running sum\n"  // 3
    ".code\n"                     // 4
    "Start PROC\n"                // 5
    "  LOCAL count:DWORD\n"       // 6
    "  mov count, 1\n"            // 7
    "  mov eax, [total]\n"        // 8
    "  call Helper\n"             // 9
    "  jmp Done ; not Helper\n"   // 10
    "Done:\n"                     // 11
    "  ret\n"                     // 12
    "Start ENDP\n"                // 13
    "Other PROC\n"                // 14
    "  mov eax, count\r\n"        // 15
    "  ret\n"                     // 16
    "Other ENDP\n"                // 17
    "END Start\n";                // 18
constexpr std::string_view kUtil =
    "Helper PROC\n"                                // 1
    "  mov \"\xC3\xA9\xF0\x9F\x98\x80\", total\n"  // 2: an e with an accent and an emoji first
    "  ret\n"                                      // 3
    "Helper ENDP\n";                               // 4

// Written by hand, with lines from 1 as in the comments of kMain and kUtil. Only the LOCAL count
// has a non-empty third field, "Start"; the tests expect it to win over the global count inside
// Start and nowhere else.
Snapshot projectSnapshot() {
  Snapshot snapshot;
  snapshot.arguments = {"--masm", "main.asm", "util.asm"};
  snapshot.files = {"main.asm", "util.asm"};
  snapshot.declarations = {
      {ItemKind::kGlobal, "count", "", "main.asm", 2, {}},
      {ItemKind::kGlobal, "total", "", "main.asm", 3, {}},
      {ItemKind::kProcedure, "Start", "", "main.asm", 5, {}},
      {ItemKind::kLocal, "count", "Start", "main.asm", 6, {}},
      {ItemKind::kLabel, "Done", "", "main.asm", 11, {}},
      {ItemKind::kProcedure, "Other", "", "main.asm", 14, {}},
      {ItemKind::kProcedure, "Helper", "", "util.asm", 1, {}},
  };
  snapshot.masm = true;
  // kMasm is the rule that the WordAt and FindName cases show cutting names at brackets and
  // parentheses; the expected spans of the navigation cases depend on it.
  snapshot.rule = WordRule::kMasm;
  // Must match the folder given to documents_ and the "/p/" prefix of the disk files, so that the
  // bare file names of the declarations reach the texts on disk.
  snapshot.folder = "/p";
  snapshot.generation = 1;
  return snapshot;
}

// No document is open until a test puts one, so every text is read from disk_ until then.
class NavigationTest : public testing::Test {
 protected:
  // disk_ is declared before documents_, so it is constructed first and already exists when
  // documents_ takes it here.
  NavigationTest() : documents_(disk_) {
    documents_.setFolder("/p");
    disk_.add("/p/main.asm", kMain);
    disk_.add("/p/util.asm", kUtil);
  }

  // The params of a request at `line` and `character` (from 0) of a file of the folder.
  static nlohmann::json at(const std::string& file, int line, int character) {
    // LSP positions count lines from 0, so callers pass their line from 1 minus one.
    return {{"textDocument", {{"uri", uriFromPath("/p/" + file)}}},
            {"position", {{"line", line}, {"character", character}}}};
  }

  // Locations as "file line:from-to", lines from 1 as the comments above number them.
  static std::vector<std::string> places(const nlohmann::json& locations) {
    std::vector<std::string> out;
    // A null answer becomes an empty list, so a case expecting no location compares with {}.
    if (locations.is_null()) return out;
    for (const nlohmann::json& location : locations) {
      std::string path = pathFromUri(location["uri"].get<std::string>()).value_or("?");
      const nlohmann::json& range = location["range"];
      // Only the file name after the last '/' and the start line are printed. Lines gain one to
      // match the comments, while characters stay 0-based UTF-16 units.
      out.push_back(path.substr(path.rfind('/') + 1) + " " +
                    std::to_string(range["start"]["line"].get<int>() + 1) + ":" +
                    std::to_string(range["start"]["character"].get<int>()) + "-" +
                    std::to_string(range["end"]["character"].get<int>()));
    }
    return out;
  }

  // Built on each call from the fixture's current members, so a document put during a test is seen
  // by the next request.
  RequestContext context() const { return {snapshot_, documents_}; }

  MemoryFileSystem disk_;
  OpenDocuments documents_;
  Snapshot snapshot_ = projectSnapshot();
};

TEST(WordAt, ReadsNamesAsEachRuleDoes) {
  struct Case {
    std::string_view line;
    // byteOffset turns this into a byte offset before wordAt sees it.
    int64_t column;  // UTF-16 units
    WordRule rule;
    std::string_view word;  // empty: none
  };
  // Column 11 of "call Helper" is one past the name's end and still finds it, while column 0 of "
  // mov" lands on a space and finds nothing. In "x;count" the ';' starts a comment even with no
  // space before it.
  const Case cases[] = {
      {"mov eax, [total]", 11, WordRule::kMasm, "total"},
      {"mov eax, [total]", 11, WordRule::kPlain, "total]"},  // ']' ends no name there
      {"invoke Foo, addr(Bar)", 18, WordRule::kMasm, "Bar"},
      {"invoke Foo, addr(Bar)", 18, WordRule::kPlain, "addr(Bar)"},
      {"Done:", 2, WordRule::kMasm, "Done"},
      {"Done:", 2, WordRule::kPlain, "Done"},
      {"call Helper", 11, WordRule::kMasm, "Helper"},  // just past the name
      {"call Helper", 4, WordRule::kMasm, "call"},
      {"  mov eax, ebx", 0, WordRule::kMasm, ""},
      {"mov eax, x ; count", 15, WordRule::kMasm, ""},  // in the comment
      {"mov eax, x;count", 10, WordRule::kMasm, "x"},
      // 'é' is one unit and the emoji two: the name starts at column 8, byte 11.
      {"x \"\xC3\xA9\xF0\x9F\x98\x80\" Name", 9, WordRule::kMasm, "Name"},
      {"x \"\xC3\xA9\xF0\x9F\x98\x80\" Name", 7, WordRule::kMasm, ""},
  };
  for (const Case& c : cases) {
    const std::optional<ByteSpan> span = wordAt(c.line, byteOffset(c.line, c.column), c.rule);
    // An empty view stands for no word, matching the empty expectations.
    const std::string_view word =
        span ? c.line.substr(span->begin, span->end - span->begin) : std::string_view();
    EXPECT_EQ(word, c.word) << c.line << " at " << c.column;
  }
}

TEST(FindName, FindsTheNameAsAWholeWordBeforeTheComment) {
  struct Case {
    std::string_view line;
    std::string_view name;
    WordRule rule;
    // A half-open byte span, or nullopt when the name is not found as a whole word.
    std::optional<ByteSpan> span;
  };
  // In "  mov eax, Foo_x + FOO", Foo_x is skipped because '_' continues the name, so the match is
  // FOO at byte 17. In "mov FOO, Foo", the spelling as written at byte 9 beats FOO at byte 4.
  const Case cases[] = {
      {"  mov eax, [total]", "total", WordRule::kMasm, ByteSpan{12, 17}},
      {"  mov eax, [total]", "total", WordRule::kPlain, std::nullopt},
      {"subtotal dd total", "total", WordRule::kMasm, ByteSpan{12, 17}},
      {"subtotal dd total", "total", WordRule::kPlain, ByteSpan{12, 17}},
      {"subtotal dd 0", "total", WordRule::kPlain, ByteSpan{3, 8}},  // plain looks not before
      {"Done: ret", "Done", WordRule::kMasm, ByteSpan{0, 4}},
      {"x dd 0 ; x", "y", WordRule::kMasm, std::nullopt},
      {"x dd 0 ; y", "y", WordRule::kMasm, std::nullopt},
      // Declaring lines: a colon ends a label's name and a local's.
      {"retry:      ; nothing jumps here", "retry", WordRule::kMasm, ByteSpan{0, 5}},
      {"retry:      ; nothing jumps here", "retry", WordRule::kPlain, ByteSpan{0, 5}},
      {"    LOCAL   width:DWORD", "width", WordRule::kMasm, ByteSpan{12, 17}},
      {"    LOCAL   width:DWORD", "width", WordRule::kPlain, ByteSpan{12, 17}},
      // Only in the comment.
      {"    inc dwCounter ; retry", "retry", WordRule::kMasm, std::nullopt},
      {"    inc dwCounter ; retry", "retry", WordRule::kPlain, std::nullopt},
      // Inside longer names first.
      {"retrying: jmp retry", "retry", WordRule::kMasm, ByteSpan{14, 19}},
      {"retrying: jmp retry", "retry", WordRule::kPlain, ByteSpan{14, 19}},
      {"jmp retry2", "retry", WordRule::kMasm, std::nullopt},
      {"jmp retry2", "retry", WordRule::kPlain, std::nullopt},
      // The run's whole-word test ignores case; the name as written still comes first.
      {"mov FOO, Foo", "Foo", WordRule::kMasm, ByteSpan{9, 12}},
      {"mov FOO, Foo", "Foo", WordRule::kPlain, ByteSpan{9, 12}},
      {"mov eax, Foo_x + FOO", "Foo", WordRule::kMasm, ByteSpan{17, 20}},
      {"mov eax, Foo_x + FOO", "Foo", WordRule::kPlain, ByteSpan{17, 20}},
      {"mov eax, [FOO]", "Foo", WordRule::kMasm, ByteSpan{10, 13}},
      {"mov eax, [FOO]", "Foo", WordRule::kPlain, std::nullopt},
      {"xFoo dd FOO", "Foo", WordRule::kPlain, ByteSpan{1, 4}},  // as written, after a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findName(c.line, c.name, c.rule), c.span) << c.line << " / " << c.name;
  }
}

TEST_F(NavigationTest, DefinitionFindsTheDeclarationTheRunMatches) {
  struct Case {
    const char* what;
    std::string file;
    int line;  // from 1
    int character;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a global in brackets", "main.asm", 8, 13, {"main.asm 3:0-5"}},
      {"a procedure in another file", "main.asm", 9, 8, {"util.asm 1:0-6"}},
      {"a label", "main.asm", 10, 7, {"main.asm 11:0-4"}},
      {"a label's own declaration", "main.asm", 11, 1, {"main.asm 11:0-4"}},
      {"a local shadowing a global", "main.asm", 7, 7, {"main.asm 6:8-13"}},
      {"a local on its LOCAL line", "main.asm", 6, 9, {"main.asm 6:8-13"}},
      {"the global outside that procedure", "main.asm", 15, 12, {"main.asm 2:0-5"}},
      {"the global on a line of UTF-16 columns", "util.asm", 2, 15, {"main.asm 3:0-5"}},
      {"an instruction", "main.asm", 8, 3, {}},
      {"a comment", "main.asm", 10, 16, {}},
      {"past the last line", "main.asm", 40, 0, {}},
  };
  for (const Case& c : cases) {
    // at() takes lines from 0, while the cases number them from 1.
    EXPECT_EQ(places(answerDefinition(at(c.file, c.line - 1, c.character), context())), c.expected)
        << c.what;
  }
}

TEST_F(NavigationTest, ReferencesAreTheLinesTheRunCounts) {
  struct Case {
    const char* what;
    int line;  // from 1, in main.asm
    int character;
    // When true, the declaring place is listed first, ahead of the uses.
    bool includeDeclaration;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Columns count UTF-16 units: the emoji before 'total' takes two.
      {"a global in two files", 8, 13, false, {"main.asm 8:12-17", "util.asm 2:13-18"}},
      {"with its declaration",
       8,
       13,
       true,
       {"main.asm 3:0-5", "main.asm 8:12-17", "util.asm 2:13-18"}},
      // Inside Start the name is its LOCAL, which hides the global there; the LOCAL line
      // declares and references nothing.
      {"the global a local shadows", 15, 12, false, {"main.asm 15:11-16"}},
      {"a local: within its procedure", 7, 7, false, {"main.asm 7:6-11"}},
      {"a local with its declaration", 7, 7, true, {"main.asm 6:8-13", "main.asm 7:6-11"}},
      // 'Helper ENDP' ends the procedure and does not use it; the comment does not count.
      {"a procedure", 9, 8, false, {"main.asm 9:7-13"}},
      {"a procedure named by END", 5, 0, false, {"main.asm 18:4-9"}},
      {"a label", 11, 0, false, {"main.asm 10:6-10"}},
  };
  for (const Case& c : cases) {
    nlohmann::json params = at("main.asm", c.line - 1, c.character);
    // Set as in an LSP references request, the only place the flag is read from here.
    params["context"] = {{"includeDeclaration", c.includeDeclaration}};
    EXPECT_EQ(places(answerReferences(params, context())), c.expected) << c.what;
  }
}

TEST_F(NavigationTest, ReferencesFollowTheOpenDocument) {
  // Deleting the use in util.asm, unsaved, takes it out of the references.
  documents_.put("/p/util.asm", "Helper PROC\n  ret\nHelper ENDP\n");
  EXPECT_EQ(places(answerReferences(at("main.asm", 7, 13), context())),
            std::vector<std::string>{"main.asm 8:12-17"});
}

TEST_F(NavigationTest, DocumentSymbolsNestLabelsAndLocalsInTheirProcedure) {
  // Only main.asm is asked for, so Helper from util.asm is absent from the outline.
  const nlohmann::json symbols =
      answerDocumentSymbol({{"textDocument", {{"uri", uriFromPath("/p/main.asm")}}}}, context());
  // name, kind, range lines (from 1) and, for procedures, the children.
  std::vector<std::string> outline;
  // Kinds are LSP SymbolKind numbers (12 Function, 13 Variable, 14 Constant). A procedure's range
  // runs from its PROC line to its ENDP line, as in Start 5-13.
  const auto describe = [](const nlohmann::json& symbol) {
    return symbol["name"].get<std::string>() + " " + std::to_string(symbol["kind"].get<int>()) +
           " " + std::to_string(symbol["range"]["start"]["line"].get<int>() + 1) + "-" +
           std::to_string(symbol["range"]["end"]["line"].get<int>() + 1);
  };
  for (const nlohmann::json& symbol : symbols) {
    outline.push_back(describe(symbol));
    // A default empty array lets symbols with no children add nothing.
    for (const nlohmann::json& child : symbol.value("children", nlohmann::json::array()))
      outline.push_back("  " + describe(child));
  }
  EXPECT_EQ(outline,
            (std::vector<std::string>{"count 13 2-2", "total 13 3-3", "Start 12 5-13",
                                      "  count 13 6-6", "  Done 14 11-11", "Other 12 14-17"}));
  EXPECT_EQ(symbols[2]["selectionRange"],
            nlohmann::json::parse(R"({"start":{"line":4,"character":0},
                                      "end":{"line":4,"character":5}})"));
}

TEST_F(NavigationTest, BadParamsAreAnsweredNull) {
  // Cases are null, non-object params, a missing or non-object textDocument, a URI that is not a
  // file URI, and a file neither on disk nor in the project. Every handler must answer null for
  // each of them.
  const nlohmann::json noDocument[] = {
      nullptr,
      nlohmann::json::array(),
      nlohmann::json::object(),
      {{"textDocument", 5}},
      {{"textDocument", {{"uri", "http://x/main.asm"}}}},
      {{"textDocument", {{"uri", "file:///p/gone.asm"}}}},
  };
  for (const nlohmann::json& params : noDocument) {
    for (const MethodHandler& method : snapshotHandlers())
      EXPECT_EQ(method.handler(params, context()), nullptr) << method.method << " " << params;
  }
  // A valid document, so in each case below only the position, range or context is malformed: a
  // negative line, a line given as a string, or a range and diagnostics given as numbers.
  const nlohmann::json main = {{"uri", "file:///p/main.asm"}};
  const nlohmann::json badPlace[] = {
      {{"textDocument", main}, {"position", {{"line", -1}, {"character", 0}}}},
      {{"textDocument", main}, {"position", {{"line", "1"}, {"character", 0}}}},
      {{"textDocument", main}, {"range", 5}, {"context", {{"diagnostics", 5}}}},
  };
  for (const nlohmann::json& params : badPlace) {
    EXPECT_EQ(answerDefinition(params, context()), nullptr) << params;
    EXPECT_EQ(answerReferences(params, context()), nullptr) << params;
    EXPECT_EQ(answerCodeAction(params, context()), nullptr) << params;
  }
}

}  // namespace
}  // namespace deadsym
