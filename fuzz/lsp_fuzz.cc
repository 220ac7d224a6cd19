// Fuzzes the language server: each input is one session, served in process against a small
// project in memory (two sources in a folder and below it, an include, and by the first byte's
// choice a `.deadsym` of one kind or another). Whatever comes in, the server must end, write
// nothing but whole Content-Length frames of JSON-RPC messages, and answer every request.
//
// The first byte picks the session: bit 0 sends the rest as it stands (the framing itself is
// fuzzed); otherwise the rest is message bodies separated by a line "--" and each is framed
// with its true length, so that mutations reach the requests rather than dying in the header.
// Bits 1 to 3 pick the project's `.deadsym`, and bit 4 opens the session (initialize with the
// folder, initialized) before the input's messages.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/serve.h"
#include "text/file_system.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The project: a program that includes a header, a module in a folder below, a list file that
// also names a file that is not there, and a keep file.
void addProject(deadsym::MemoryFileSystem& files, unsigned kind) {
  files.add("/p/a.asm",
            "include defs.inc\n.data\ncount dd 0\nunused dd 1\n.code\nmain PROC\n"
            " LOCAL tmp:DWORD, spare:DWORD\n mov tmp, limit\nagain:\n call helper\n"
            " inc count\n jmp again\n ret\nmain ENDP\nEND main\n");
  files.add("/p/sub/b.asm",
            "helper PROC\n ret\nhelper ENDP\norphan PROC\nskip: ; deadsym: keep\n ret\n"
            "orphan ENDP\n");
  files.add("/p/defs.inc", "limit EQU 10\nhelper PROTO\n");
  files.add("/p/p.lst", "a.asm\nsub/b.asm\ngone.asm\n");
  files.add("/p/keep.txt", "unused\nsub/b.asm:orphan\n");
  switch (kind % 5) {
    case 0:
      break;  // every .asm under the folder
    case 1:
      files.add("/p/.deadsym", "--masm\n--keep=keep.txt\na.asm\nsub/b.asm\n");
      break;
    case 2:
      files.add("/p/.deadsym", "--masm\n--each\n--api=defs.inc\na.asm\nsub/b.asm\n");
      break;
    case 3:
      files.add("/p/.deadsym", "@p.lst\n--exclude=sub/**\n");
      break;
    default:
      files.add("/p/.deadsym", "--masm\n--no-such-switch\n");
      break;
  }
}

// The ids of the requests a session must answer, as JSON text, and how many of each: every
// request up to the first `exit` notification, after which the server reads no more.
using Ids = std::map<std::string, int>;

// The session's bytes as the server reads them; `asked` gets the requests in them when the
// target frames the messages.
std::string sessionInput(std::string_view rest, unsigned mode, Ids& asked) {
  if ((mode & 1) != 0) return std::string(rest);
  std::vector<std::string_view> bodies;
  if ((mode & 16) != 0) {
    bodies = {R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"rootUri":"file:///p"}})",
              R"({"jsonrpc":"2.0","method":"initialized","params":{}})"};
  }
  constexpr std::string_view kSeparator = "\n--\n";
  while (true) {
    const size_t end = rest.find(kSeparator);
    bodies.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kSeparator.size());
  }
  std::string input;
  bool exited = false;
  for (const std::string_view body : bodies) {
    input += frame(body);
    const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (exited || !message.is_object() || !message.contains("method") ||
        !message["method"].is_string())
      continue;
    if (!message.contains("id")) {
      exited = message["method"] == "exit";
    } else if (message["id"].is_number_integer() || message["id"].is_string()) {
      ++asked[message["id"].dump()];
    }
  }
  return input;
}

std::string readAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  return text;
}

// Every byte of `output` belongs to a frame of one header line, "Content-Length: N", and a
// body of N bytes that is a JSON-RPC 2.0 message: a response (an id, and a result or an error)
// or a notification; and every request `asked` has its answer.
void checkProtocolOnly(std::string_view output, const Ids& asked) {
  Ids answered;
  constexpr std::string_view kHeader = "Content-Length: ";
  while (!output.empty()) {
    check(output.substr(0, kHeader.size()) == kHeader);
    output.remove_prefix(kHeader.size());
    const size_t digits = output.find("\r\n\r\n");
    check(digits != std::string_view::npos && digits > 0 && digits < 10);
    size_t length = 0;
    for (const char c : output.substr(0, digits)) {
      check(c >= '0' && c <= '9');
      length = length * 10 + static_cast<size_t>(c - '0');
    }
    output.remove_prefix(digits + 4);
    check(length <= output.size());
    const nlohmann::json message =
        nlohmann::json::parse(output.substr(0, length), nullptr, /*allow_exceptions=*/false);
    check(message.is_object() && message.value("jsonrpc", "") == "2.0");
    if (message.contains("method")) {
      check(message["method"].is_string() && !message.contains("id"));
    } else {
      check(message.contains("id") && message.contains("result") != message.contains("error"));
      ++answered[message["id"].dump()];
    }
    output.remove_prefix(length);
  }
  for (const auto& [id, count] : asked)
    check(answered[id] >= count);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  Ids asked;
  const std::string input = sessionInput(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), mode, asked);
  deadsym::MemoryFileSystem files;
  addProject(files, (mode >> 1) & 7);

  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* log = std::tmpfile();
  check(in != nullptr && out != nullptr && log != nullptr);
  check(std::fwrite(input.data(), 1, input.size(), in) == input.size());
  std::rewind(in);
  deadsym::ServeOptions options;
  options.files = &files;
  options.debounceMilliseconds = 0;
  options.waitForAnalysis = true;
  const int status = deadsym::serveLanguage(in, out, log, options);
  check(status == 0 || status == 1);
  checkProtocolOnly(readAll(out), asked);
  std::fclose(in);
  std::fclose(out);
  std::fclose(log);
  return 0;
}
