// The server in process: transcripts of messages in and messages out, on files in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/message_stream.h"
#include "lsp/serve.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

using Json = nlohmann::json;

std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string frame(const Json& message) {
  return frame(message.dump());
}

struct Served {
  std::vector<Json> messages;  // what the server wrote, in order
  int status = 0;
};

// Serves `input` (raw bytes) over `files`, each message answered before the next is read.
Served serve(const std::string& input, MemoryFileSystem& files,
             const std::string& folderWithoutWorkspace = "") {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  ServeOptions options;
  options.files = &files;
  options.debounceMilliseconds = 0;
  options.waitForAnalysis = true;
  options.folderWithoutWorkspace = folderWithoutWorkspace;
  Served served;
  served.status = serveLanguage(in, out, nullptr, options);
  std::rewind(out);
  while (true) {
    const IncomingMessage message = readMessage(out);
    if (message.kind != IncomingMessage::kMessage) break;
    served.messages.push_back(Json::parse(message.body));
  }
  std::fclose(in);
  std::fclose(out);
  return served;
}

Json request(int id, const std::string& method, const Json& params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

Json notice(const std::string& method, const Json& params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

Json error(const Json& id, int code) {
  return {{"id", id}, {"code", code}};
}

// The responses and errors of `served` as {id, code} (code 0 for a result), and its
// notifications as their methods.
std::vector<Json> outline(const Served& served) {
  std::vector<Json> lines;
  for (const Json& m : served.messages) {
    if (m.contains("method")) {
      lines.push_back(m["method"]);
    } else {
      lines.push_back(error(m["id"], m.contains("error") ? m["error"]["code"].get<int>() : 0));
    }
  }
  return lines;
}

const std::string kOpen =
    frame(request(1, "initialize", {{"rootUri", "file:///p"}})) + frame(notice("initialized"));
const std::string kClose = frame(request(99, "shutdown")) + frame(notice("exit"));

// The editor opens `uri` with `text`, or changes its whole text to `text`.
std::string didOpen(const std::string& uri, const std::string& text) {
  return frame(notice(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "asm"}, {"version", 1}, {"text", text}}}}));
}
std::string didChange(const std::string& uri, int version, const std::string& text) {
  return frame(
      notice("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                        {"contentChanges", {{{"text", text}}}}}));
}

TEST(Server, LifecycleAndBadInputs) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<Json> outline;
    int status;
  };
  MemoryFileSystem files;
  files.add("/p/a.asm", "main PROC\n ret\nmain ENDP\n");
  const Json diagnostics = "textDocument/publishDiagnostics";
  const std::vector<Case> cases = {
      {"initialize, shutdown, exit", kOpen + kClose, {error(1, 0), diagnostics, error(99, 0)}, 0},
      {"exit without shutdown", kOpen + frame(notice("exit")), {error(1, 0), diagnostics}, 1},
      {"the input ends", kOpen, {error(1, 0), diagnostics}, 1},
      {"a request before initialize",
       frame(request(5, "textDocument/definition")) + kOpen + kClose,
       {error(5, -32002), error(1, 0), diagnostics, error(99, 0)},
       0},
      {"an unknown request, an unknown notification, $/ notifications",
       kOpen + frame(request(6, "no/such")) + frame(notice("no/such")) +
           frame(notice("$/cancelRequest", {{"id", 6}})) + frame(notice("$/setTrace")) + kClose,
       {error(1, 0), diagnostics, error(6, -32601), error(99, 0)},
       0},
      {"malformed JSON",
       kOpen + frame(std::string("{\"jsonrpc\":")) + kClose,
       {error(1, 0), diagnostics, error(nullptr, -32700), error(99, 0)},
       0},
      {"not a request",
       kOpen + frame(std::string("[1,2]")) + frame(Json{{"jsonrpc", "2.0"}, {"id", 7}}) +
           frame(Json{{"jsonrpc", "2.0"}, {"id", {1}}, {"method", "x"}}) + kClose,
       {error(1, 0), diagnostics, error(nullptr, -32600), error(7, -32600), error(nullptr, -32600),
        error(99, 0)},
       0},
      {"a header without a length, then a good message",
       kOpen + "Content-Type: x\r\n\r\n" + kClose,
       {error(1, 0), diagnostics, error(99, 0)},
       0},
      {"a length past the limit",
       kOpen + "Content-Length: 999999999999\r\n\r\n",
       {error(1, 0), diagnostics},
       1},
      {"a length longer than the input",
       kOpen + "Content-Length: 100\r\n\r\n{}",
       {error(1, 0), diagnostics},
       1},
      // Hostile messages: nesting that the library would copy and free by recursion (140,000
      // arrays overflowed the stack on Linux, 40,000 on Windows) is answered unparsed.
      {"params nesting 140,000 arrays",
       kOpen +
           frame(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/definition","params":)" +
                 std::string(140000, '[') + std::string(140000, ']') + "}") +
           kClose,
       {error(1, 0), diagnostics, error(nullptr, -32700), error(99, 0)},
       0},
      {"an id nesting 140,000 arrays",
       kOpen +
           frame(R"({"jsonrpc":"2.0","method":"x","id":)" + std::string(140000, '[') +
                 std::string(140000, ']') + "}") +
           kClose,
       {error(1, 0), diagnostics, error(nullptr, -32700), error(99, 0)},
       0},
      {"nesting 128 deep, and brackets in strings",
       kOpen +
           frame(R"({"jsonrpc":"2.0","id":3,"method":"no/such","params":{"a":)" +
                 std::string(126, '[') + std::string(126, ']') + R"(,"b":"[[[[{{{{\"[["}})") +
           kClose,
       {error(1, 0), diagnostics, error(3, -32601), error(99, 0)},
       0},
      // A wrong Content-Length costs the messages it runs into, not the session: the stream
      // finds its frames again at the next header.
      {"a length one byte short",
       kOpen + "Content-Length: " + std::to_string(request(3, "no/such").dump().size() - 1) +
           "\r\n\r\n" + request(3, "no/such").dump() + frame(request(4, "no/such")) + kClose,
       {error(1, 0), diagnostics, error(nullptr, -32700), error(4, -32601), error(99, 0)},
       0},
      {"a length one byte long",
       kOpen + "Content-Length: " + std::to_string(request(3, "no/such").dump().size() + 1) +
           "\r\n\r\n" + request(3, "no/such").dump() + frame(request(4, "no/such")) +
           frame(request(5, "no/such")) + kClose,
       {error(1, 0), diagnostics, error(nullptr, -32700), error(5, -32601), error(99, 0)},
       0},
      {"a negative length",
       kOpen + "Content-Length: -5\r\n\r\n" + request(3, "no/such").dump() +
           frame(request(4, "no/such")) + kClose,
       {error(1, 0), diagnostics, error(4, -32601), error(99, 0)},
       0},
      {"a length that is no number",
       kOpen + "Content-Length: twelve\r\n\r\n" + request(3, "no/such").dump() +
           frame(request(4, "no/such")) + kClose,
       {error(1, 0), diagnostics, error(4, -32601), error(99, 0)},
       0},
      {"a request after shutdown",
       kOpen + frame(request(98, "shutdown")) + frame(request(8, "shutdown")) +
           frame(notice("exit")),
       {error(1, 0), diagnostics, error(98, 0), error(8, -32600)},
       0},
  };
  for (const Case& c : cases) {
    const Served served = serve(c.input, files);
    EXPECT_EQ(outline(served), c.outline) << c.what;
    EXPECT_EQ(served.status, c.status) << c.what;
  }
}

TEST(Server, InitializeGivesTheCapabilities) {
  MemoryFileSystem files;
  const Served served = serve(frame(request(1, "initialize", {{"rootUri", "file:///p"}})), files);
  ASSERT_EQ(served.messages.size(), 1u);
  const Json& result = served.messages[0]["result"];
  EXPECT_EQ(result["capabilities"]["textDocumentSync"], 1);
  EXPECT_EQ(result["capabilities"]["definitionProvider"], true);
  EXPECT_EQ(result["capabilities"]["referencesProvider"], true);
  EXPECT_EQ(result["capabilities"]["documentSymbolProvider"], true);
  EXPECT_EQ(result["capabilities"]["codeActionProvider"]["codeActionKinds"], Json{"quickfix"});
  EXPECT_EQ(result["serverInfo"]["name"], "deadsym");
}

// The diagnostics published for `uri` by each publishDiagnostics message, in order.
std::vector<Json> published(const Served& served, const std::string& uri) {
  std::vector<Json> lists;
  for (const Json& m : served.messages) {
    if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
      lists.push_back(m["params"]["diagnostics"]);
  }
  return lists;
}

Json hint(int line, int start, int end, const char* code, const std::string& message) {
  return {{"range",
           {{"start", {{"line", line}, {"character", start}}},
            {"end", {{"line", line}, {"character", end}}}}},
          {"severity", 4},
          {"tags", {1}},
          {"code", code},
          {"source", "deadsym"},
          {"message", message}};
}

TEST(Server, DiagnosticsFollowTheOpenDocument) {
  MemoryFileSystem files;
  const std::string used = "start PROC\n call helper\n ret\nstart ENDP\n";
  const std::string unused = "start PROC\n ret\nstart ENDP\n";
  // As long as `used`: the runs keep what they read of a text for the next, and must tell the
  // two apart.
  const std::string misspelt = "start PROC\n call helpex\n ret\nstart ENDP\n";
  files.add("/p/main.asm", used);
  files.add("/p/lib.asm", "; the helper\nhelper PROC\n ret\nhelper ENDP\n");
  const std::string uri = "file:///p/main.asm";
  const std::string input = kOpen + didOpen(uri, used) + didChange(uri, 2, unused) +
                            didChange(uri, 3, used) + didChange(uri, 4, misspelt) + kClose;
  const Served served = serve(input, files);
  const Json start = hint(0, 0, 5, "DS001", "procedure 'start' is never referenced");
  const Json helper = hint(1, 0, 6, "DS001", "procedure 'helper' is never referenced");
  // The open file's own list never changes: it is sent by the first run and again when the
  // file is opened, not again after each change.
  EXPECT_EQ(published(served, uri), (std::vector<Json>{{start}, {start}}));
  // The use deleted, restored and misspelt: the helper faded, cleared with an empty list (a
  // file that never had any gets none), and faded again.
  EXPECT_EQ(published(served, "file:///p/lib.asm"),
            (std::vector<Json>{{helper}, Json::array(), {helper}}));
}

// A client may keep no list for a file it has not opened: each open sends the file's list
// again, though nothing changed; a change that leaves the list as it was sends nothing.
TEST(Server, OpeningAFileSendsItsListAgain) {
  MemoryFileSystem files;
  const std::string text = "spare PROC\n ret\nspare ENDP\n";
  files.add("/p/lib.asm", text);
  const std::string uri = "file:///p/lib.asm";
  const Served served =
      serve(kOpen + didOpen(uri, text) + didChange(uri, 2, text) +
                frame(notice("textDocument/didClose", {{"textDocument", {{"uri", uri}}}})) +
                didOpen(uri, text) + kClose,
            files);
  const Json spare = hint(0, 0, 5, "DS001", "procedure 'spare' is never referenced");
  EXPECT_EQ(published(served, uri), (std::vector<Json>{{spare}, {spare}, {spare}}));
}

// A project run with --reach: an item only dead code uses is shown with them, under its own
// code.
TEST(Server, UnderReachWhatOnlyDeadCodeUsesIsShown) {
  MemoryFileSystem files;
  files.add("/p/.deadsym", "--reach\nmain.asm\n");
  files.add("/p/main.asm",
            ".code\nstart:\n ret\nOld PROC\n call Helper\nOld ENDP\nHelper PROC\n ret\n"
            "Helper ENDP\nend start\n");
  const Served served = serve(kOpen + kClose, files);
  EXPECT_EQ(published(served, "file:///p/main.asm"),
            (std::vector<Json>{
                {hint(3, 0, 3, "DS001", "procedure 'Old' is never referenced"),
                 hint(6, 0, 6, "DS007",
                      "procedure 'Helper' is used only by unreachable code: Old, main.asm:4")}}));
}

// A file is sent its list again when its text changed though its items did not: the names
// moved on their lines. Each text of the file is told by the edit that put it, or, once it is
// closed, by the file on disk.
TEST(Server, AListIsSentAgainWhenItsTextMovesTheNames) {
  MemoryFileSystem files;
  files.add("/p/main.asm", "start PROC\n ret\nstart ENDP\nEND start\n");
  files.add("/p/lib.asm", "helper PROC\n ret\nhelper ENDP\n");
  const std::string uri = "file:///p/lib.asm";
  const auto lib = [](const std::string& indent) {
    return indent + "helper PROC\n ret\nhelper ENDP\n";
  };
  const std::string input =
      kOpen + didOpen(uri, lib("  ")) + didChange(uri, 2, lib("    ")) +
      didChange(uri, 3, lib("    ")) +
      frame(notice("textDocument/didClose", {{"textDocument", {{"uri", uri}}}})) + kClose;
  const Served served = serve(input, files);
  const auto helper = [](int start) {
    return Json::array(
        {hint(0, start, start + 6, "DS001", "procedure 'helper' is never referenced")});
  };
  // The same text again is no new list; the main file, which has no items, is sent none.
  EXPECT_EQ(published(served, uri),
            (std::vector<Json>{helper(0), helper(2), helper(4), helper(0)}));
  EXPECT_EQ(published(served, "file:///p/main.asm").size(), 0u);
}

TEST(Server, AnItemsRangeIsItsNameOnTheDeclaringLine) {
  MemoryFileSystem files;
  files.add("/p/main.asm",
            ".data\n"
            "unused dd 0\n"
            ".code\n"
            "Helper PROC\n"
            "    LOCAL   width:DWORD\n"
            "    ret\n"
            "Helper ENDP\n"
            "retry:      ; nothing jumps to retry\n"
            "    call Helper\n");
  const Served served = serve(kOpen + kClose, files);
  const std::vector<Json> lists = published(served, "file:///p/main.asm");
  ASSERT_EQ(lists.size(), 1u);
  std::vector<std::string> ranges;
  for (const Json& d : lists[0]) {
    const Json& range = d["range"];
    ASSERT_EQ(range["start"]["line"], range["end"]["line"]) << d;
    ranges.push_back(d["code"].get<std::string>() + " " + range["start"]["line"].dump() + ":" +
                     range["start"]["character"].dump() + "-" + range["end"]["character"].dump());
  }
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"DS002 1:0-6", "DS003 7:0-5", "DS004 4:12-17"}));
}

TEST(Server, KeepIsOfferedWhereTheRunReadsKeepComments) {
  struct Case {
    std::string deadsym;
    size_t actions;
  };
  const Case cases[] = {
      {"main.asm\n", 0},
      {"--masm\nmain.asm\n", 1},
      {"--keep=keep.txt\nmain.asm\n", 1},
      {"--keep\nkeep.txt\nmain.asm\n", 1},
  };
  const Json unused = {
      {"range",
       {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 6}}}}},
      {"severity", 4},
      {"code", "DS002"},
      {"source", "deadsym"},
      {"message", "global variable 'unused' is never referenced"}};
  const Json params = {
      {"textDocument", {{"uri", "file:///p/main.asm"}}},
      {"range",
       {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
      {"context", {{"diagnostics", {unused}}}}};
  std::string input = kOpen;
  input += frame(request(2, "textDocument/codeAction", params));
  input += kClose;
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.add("/p/.deadsym", c.deadsym);
    files.add("/p/main.asm", "unused dd 0\n");
    files.add("/p/keep.txt", "; nothing kept by name\n");
    const Served served = serve(input, files);
    bool answered = false;
    for (const Json& m : served.messages) {
      if (m.value("id", 0) != 2) continue;
      answered = true;
      EXPECT_EQ(m["result"].size(), c.actions) << c.deadsym;
    }
    EXPECT_TRUE(answered) << c.deadsym;
  }
}

// The messages `served` showed, as type and text.
std::vector<Json> shown(const Served& served) {
  std::vector<Json> messages;
  for (const Json& m : served.messages) {
    if (m.value("method", "") == "window/showMessage")
      messages.push_back({m["params"]["type"], m["params"]["message"]});
  }
  return messages;
}

// Each problem is shown once, though the edits after it run the project again and find it
// again.
TEST(Server, ProjectFileProblemsAreShown) {
  struct Case {
    const char* what;
    std::string deadsym;
    std::vector<Json> shown;
  };
  const std::vector<Case> cases = {
      {"a bad switch",
       "--masm\n--no-such-switch\nmain.asm\n",
       {{1, "deadsym: error: unknown switch '--no-such-switch'"}}},
      {"no source",
       "--masm\n\r\n  \n",
       {{1, "deadsym: the project names no source file (.deadsym or *.asm)"}}},
      {"a vanished source",
       "--masm\r\nmain.asm\r\ngone.asm\r\n",
       {{2, "deadsym: cannot open gone.asm: it does not exist"}}},
      {"help",
       "--help\n",
       {{1, "deadsym: the project's command line asks for --help, which reads no source"}}},
      {"version",
       "main.asm\n--version\n",
       {{1, "deadsym: the project's command line asks for --version, which reads no source"}}},
  };
  const std::string uri = "file:///p/main.asm";
  const std::string edits =
      frame(
          notice("textDocument/didOpen",
                 {{"textDocument",
                   {{"uri", uri}, {"languageId", "asm"}, {"version", 1}, {"text", "y PROC\n"}}}})) +
      frame(notice("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                              {"contentChanges", {{{"text", "z PROC\n"}}}}}));
  const std::string input = kOpen + edits + kClose;
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.add("/p/.deadsym", c.deadsym);
    files.add("/p/main.asm", "x PROC\nx ENDP\n");
    EXPECT_EQ(shown(serve(input, files)), c.shown) << c.what;
  }
}

// A project file the system lists but will not open, as one without read permission.
class UnopenableProjectFile : public MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string& name) override {
    if (name == "/p/.deadsym") return nullptr;
    return MemoryFileSystem::open(name);
  }
};

TEST(Server, AProjectFileThatCannotBeReadIsShownOnceWhileItStaysSo) {
  UnopenableProjectFile files;
  files.add("/p/.deadsym", "--masm\nmain.asm\n");
  files.add("/p/main.asm", "x PROC\nx ENDP\n");
  const std::string uri = "file:///p/main.asm";
  std::string input =
      kOpen + frame(notice(
                  "textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", uri}, {"languageId", "asm"}, {"version", 1}, {"text", "y PROC\n"}}}}));
  for (int version = 2; version < 5; ++version) {
    input += frame(
        notice("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                          {"contentChanges", {{{"text", "z PROC\n"}}}}}));
  }
  const std::vector<Json> messages = shown(serve(input + kClose, files));
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0][0], 1);
  EXPECT_EQ(messages[0][1].get<std::string>().rfind("deadsym: cannot read /p/.deadsym: ", 0), 0u)
      << messages[0][1];
}

// An editor on a single file names no folder: the project is the working folder's, and the
// open document's text is what its run reads.
TEST(Server, WithoutAFolderTheWorkingFolderIsTheProject) {
  MemoryFileSystem files;
  files.add("/w/a.asm", "main PROC\n call helper\nmain ENDP\nhelper PROC\nhelper ENDP\n");
  const std::string uri = "file:///w/a.asm";
  const std::string input =
      frame(request(1, "initialize", {{"rootUri", nullptr}})) + frame(notice("initialized")) +
      frame(notice("textDocument/didOpen",
                   {{"textDocument",
                     {{"uri", uri},
                      {"languageId", "asm"},
                      {"version", 1},
                      {"text", "main PROC\nmain ENDP\nhelper PROC\nhelper ENDP\n"}}}})) +
      kClose;
  const Served served = serve(input, files, "/w");
  EXPECT_EQ(shown(served), std::vector<Json>{});
  const std::vector<Json> lists = published(served, uri);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].size(), 1u) << lists[0];  // main, from the disk
  EXPECT_EQ(lists[1].size(), 2u) << lists[1];  // main and helper, from the open text
}

TEST(Server, AnIncludeThatCannotBeReadIsAWarningAtItsLine) {
  MemoryFileSystem files;
  files.add("/p/main.asm", "x PROC\nx ENDP\ninclude missing.inc\n");
  const Served served = serve(kOpen + kClose, files);
  const std::vector<Json> lists = published(served, "file:///p/main.asm");
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][1]["severity"], 2);
  EXPECT_EQ(lists[0][1]["code"], "DS005");
  EXPECT_EQ(lists[0][1]["range"]["start"]["line"], 2);
  EXPECT_EQ(lists[0][1]["range"]["end"]["character"], 19);
}

// A line longer than a read of the run is more than one of the run's lines: the diagnostics
// still stand on the editor's line of the item.
TEST(Server, DiagnosticsStandOnTheItemsLineAfterALongLine) {
  MemoryFileSystem files;
  files.add("/p/a.asm", "data db " + std::string(1500, '1') +
                            "\nstart PROC\n call data\n ret\nstart ENDP\nunused PROC\n ret\n"
                            "unused ENDP\n");
  const Served served = serve(kOpen + kClose, files);
  const std::vector<Json> lists = published(served, "file:///p/a.asm");
  ASSERT_EQ(lists.size(), 1u);
  std::vector<int> lines;
  for (const Json& d : lists[0])
    lines.push_back(d["range"]["start"]["line"].get<int>());
  EXPECT_EQ(lines, (std::vector<int>{1, 5}));  // start, unused
}

// "line:from-to" of a range, in the editor's lines and UTF-16 columns.
std::string placeOf(const Json& range) {
  EXPECT_EQ(range["start"]["line"], range["end"]["line"]) << range;
  return range["start"]["line"].dump() + ":" + range["start"]["character"].dump() + "-" +
         range["end"]["character"].dump();
}

// The run reads the first line below as two: a comment of 1,023 bytes (510 two-byte
// characters among them), then a declaration of its own. The second is two as well. Every
// answer speaks the editor's lines, and the name in the second piece has the editor's column.
TEST(Server, AnswersSpeakTheEditorsLinesAcrossLongLines) {
  std::string text = "; ";
  for (int i = 0; i < 510; ++i)
    text += "\xC3\xA9";
  text += "a";
  ASSERT_EQ(text.size(), 1023u);
  text += "second dd 0\n";                                     // 0
  text += "data db " + std::string(1500, '1') + "\n";          // 1
  text += "start PROC\n call helper\n ret\nstart ENDP\n";      // 2-5
  text += "helper PROC\n mov eax, data\n ret\nhelper ENDP\n";  // 6-9
  text += "unused PROC\n ret\nunused ENDP\n";                  // 10-12
  // A use that ends its line's first piece: the cursor right after it still stands on it.
  text += std::string(1009, ' ') + " mov eax, data ; in the next piece\n";  // 13
  MemoryFileSystem files;
  files.add("/p/a.asm", text);
  const std::string uri = "file:///p/a.asm";
  const auto at = [&](int line, int character) {
    return Json{{"textDocument", {{"uri", uri}}},
                {"position", {{"line", line}, {"character", character}}}};
  };
  Json references = at(7, 11);  // data, in helper
  references["context"] = {{"includeDeclaration", true}};
  std::string input = kOpen;
  input += frame(request(2, "textDocument/definition", at(3, 8)));  // helper
  input += frame(request(3, "textDocument/definition", at(0, 515)));
  input += frame(request(4, "textDocument/references", references));
  input += frame(request(5, "textDocument/references", at(6, 2)));  // helper
  input += frame(request(6, "textDocument/definition", at(13, 1023)));
  input += frame(request(7, "textDocument/documentSymbol", at(0, 0)));
  const Served served = serve(input + kClose, files);

  const std::vector<Json> lists = published(served, uri);
  ASSERT_EQ(lists.size(), 1u);
  std::vector<std::string> diagnostics;
  for (const Json& d : lists[0])
    diagnostics.push_back(d["code"].get<std::string>() + " " + placeOf(d["range"]));
  std::sort(diagnostics.begin(), diagnostics.end());
  EXPECT_EQ(diagnostics,
            (std::vector<std::string>{"DS001 10:0-6", "DS001 2:0-5", "DS002 0:513-519"}));

  std::vector<std::vector<std::string>> answers;
  std::vector<std::string> outline;
  for (const Json& m : served.messages) {
    if (!m.contains("id") || m["id"] == 1 || m["id"] == 99) continue;
    if (m["id"] == 7) {  // the outline: the globals first, on the pieces that declare them
      for (const Json& symbol : m["result"]) {
        if (symbol["kind"] == 13)
          outline.push_back(placeOf(symbol["range"]) + " " + placeOf(symbol["selectionRange"]));
      }
      continue;
    }
    std::vector<std::string> places;
    for (const Json& location : m["result"]) {
      EXPECT_EQ(location["uri"], uri);
      places.push_back(placeOf(location["range"]));
    }
    answers.push_back(places);
  }
  EXPECT_EQ(
      answers,
      (std::vector<std::vector<std::string>>{
          {"6:0-6"}, {"0:513-519"}, {"1:0-4", "7:10-14", "13:1019-1023"}, {"3:6-12"}, {"1:0-4"}}));
  EXPECT_EQ(outline, (std::vector<std::string>{"0:513-524 0:513-519", "1:0-1023 1:0-4"}));

  // "Keep this item" writes its comment on the item's line: after the long lines, and at the
  // end of the line whose last piece declares it.
  Json keep = {
      {"textDocument", {{"uri", uri}}},
      {"range",
       {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 12}, {"character", 0}}}}},
      {"context", {{"diagnostics", lists[0]}}}};
  const Served kept =
      serve(kOpen + frame(request(2, "textDocument/codeAction", keep)) + kClose, files);
  std::vector<std::string> edits;
  for (const Json& m : kept.messages) {
    if (m.value("id", 0) != 2) continue;
    for (const Json& action : m["result"]) {
      const Json& edit = action["edit"]["changes"][uri][0];
      edits.push_back(placeOf(edit["range"]) + edit["newText"].get<std::string>());
    }
  }
  EXPECT_EQ(edits, (std::vector<std::string>{"0:524-524 ; deadsym: keep", "2:10-10 ; deadsym: keep",
                                             "10:11-11 ; deadsym: keep"}));
}

// Under --each a header that two programs include by names of their own is one file: its
// outline lists each procedure once, and a definition in it is one place.
TEST(Server, AHeaderOfTwoProgramsIsOneFile) {
  MemoryFileSystem files;
  files.add("/p/.deadsym", "--masm\n--each\na/m.asm\nb/m.asm\n");
  files.add("/p/inc/h.inc", "Helper PROC\n ret\nHelper ENDP\n");
  for (const char* program : {"/p/a/m.asm", "/p/b/m.asm"})
    files.add(program, "include ..\\inc\\h.inc\nstart PROC\n call Helper\nstart ENDP\n");
  const Served served =
      serve(kOpen +
                frame(request(2, "textDocument/documentSymbol",
                              {{"textDocument", {{"uri", "file:///p/inc/h.inc"}}}})) +
                frame(request(3, "textDocument/definition",
                              {{"textDocument", {{"uri", "file:///p/a/m.asm"}}},
                               {"position", {{"line", 2}, {"character", 7}}}})) +
                kClose,
            files);
  std::vector<size_t> sizes;
  for (const Json& m : served.messages) {
    if (m.contains("id") && (m["id"] == 2 || m["id"] == 3)) sizes.push_back(m["result"].size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 1}));
}

// Under --each each program is a program of its own: a procedure of one is not one of the same
// name in another, and a header that two programs include belongs to both.
TEST(Server, UnderEachNavigationStaysInTheProgramsThatReadTheFile) {
  MemoryFileSystem files;
  files.add("/p/.deadsym", "--masm\n--each\na/m.asm\nb/m.asm\n");
  files.add("/p/inc/h.inc", "Helper PROC\n call Helper\n ret\nHelper ENDP\n");
  for (const char* program : {"/p/a/m.asm", "/p/b/m.asm"}) {
    files.add(program,
              "include ..\\inc\\h.inc\n"  // 0
              "Foo PROC\n"                // 1
              " ret\n"                    // 2
              "Foo ENDP\n"                // 3
              "start PROC\n"              // 4
              " call Foo\n"               // 5
              " call Helper\n"            // 6
              "start ENDP\n");            // 7
  }
  struct Case {
    const char* method;
    const char* file;
    int line;
    int character;
    std::vector<std::string> places;  // file and line (from 0) of each location, in order
  };
  const std::vector<Case> cases = {
      {"textDocument/definition", "a/m.asm", 5, 7, {"a/m.asm:1"}},
      {"textDocument/definition", "b/m.asm", 5, 7, {"b/m.asm:1"}},
      {"textDocument/references", "a/m.asm", 1, 0, {"a/m.asm:1", "a/m.asm:5"}},
      {"textDocument/references", "b/m.asm", 5, 7, {"b/m.asm:1", "b/m.asm:5"}},
      {"textDocument/definition", "b/m.asm", 6, 7, {"inc/h.inc:0"}},
      // From the header: the uses in both programs, and in the header itself.
      {"textDocument/references",
       "inc/h.inc",
       0,
       0,
       {"inc/h.inc:0", "a/m.asm:6", "inc/h.inc:1", "b/m.asm:6"}},
  };
  std::string input = kOpen;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    input += frame(request(static_cast<int>(k + 2), c.method,
                           {{"textDocument", {{"uri", std::string("file:///p/") + c.file}}},
                            {"position", {{"line", c.line}, {"character", c.character}}},
                            {"context", {{"includeDeclaration", true}}}}));
  }
  const Served served = serve(input + kClose, files);
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::vector<std::string> places;
    for (const Json& m : served.messages) {
      if (m.value("id", 0) != static_cast<int>(k + 2)) continue;
      for (const Json& location : m["result"]) {
        places.push_back(
            location["uri"].get<std::string>().substr(std::string("file:///p/").size()) + ":" +
            location["range"]["start"]["line"].dump());
      }
    }
    EXPECT_EQ(places, c.places) << c.method << " " << c.file << ":" << c.line;
  }
}

}  // namespace
}  // namespace deadsym
