#include "lsp/message_stream.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "text/match.h"

namespace deadsym {

namespace {

constexpr std::string_view kName = "content-length:";

// A header line without its CR LF (or LF); nothing at the end of the input. A line past a few
// kilobytes is no header a client sends: only its last few kilobytes are kept, where the header
// of the next message stands when a wrong length left the rest of a body before it.
bool readHeaderLine(std::FILE* in, std::string& line) {
  constexpr size_t kLongestLine = 4096;
  line.clear();
  int c = 0;
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kLongestLine) line.erase(0, line.size() - kLongestLine);
      return true;
    }
    line += static_cast<char>(c);
    if (line.size() >= 2 * kLongestLine) line.erase(0, line.size() - kLongestLine);
  }
  return false;
}

// Where the last "Content-Length:" of `line` starts, in any case of letters.
size_t lastLengthName(std::string_view line) {
  for (size_t at = line.size(); at >= kName.size(); --at) {
    if (equalsIgnoreCase(line.substr(at - kName.size(), kName.size()), kName))
      return at - kName.size();
  }
  return std::string_view::npos;
}

// The value of a Content-Length line, if it is one with a number in it. A line that is no
// header but ends with one (what a wrong length leaves: the rest of a body, then the next
// message's header) is read from there: the stream finds its frames again.
std::optional<size_t> contentLength(std::string_view line) {
  if (line.size() < kName.size() || !equalsIgnoreCase(line.substr(0, kName.size()), kName)) {
    const size_t at = lastLengthName(line);
    if (at == std::string_view::npos) return std::nullopt;
    line.remove_prefix(at);
  }
  std::string_view value = line.substr(kName.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
    value.remove_suffix(1);
  size_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc() || end != value.data() + value.size() || value.empty())
    return std::nullopt;
  return length;
}

}  // namespace

IncomingMessage readMessage(std::FILE* in) {
  std::string line;
  std::optional<size_t> length;
  bool anyLine = false;
  while (true) {
    if (!readHeaderLine(in, line)) return {};
    if (line.empty()) {
      // Blank lines between messages are passed over; a header that ended without a length
      // is told.
      if (!anyLine) continue;
      break;
    }
    anyLine = true;
    if (const std::optional<size_t> value = contentLength(line)) length = value;
  }
  if (!length.has_value()) return {IncomingMessage::kNoLength, {}};
  IncomingMessage message;
  if (*length > kMessageLimit) {
    // Read past in pieces, never held whole.
    char chunk[1 << 14];
    size_t left = *length;
    while (left > 0) {
      const size_t count = std::fread(chunk, 1, std::min(left, sizeof chunk), in);
      if (count == 0) return {};
      left -= count;
    }
    message.kind = IncomingMessage::kTooLong;
    return message;
  }
  message.body.resize(*length);
  if (std::fread(message.body.data(), 1, *length, in) != *length) return {};
  message.kind = IncomingMessage::kMessage;
  return message;
}

bool MessageWriter::write(std::string_view body) {
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  MutexHold hold(lock_);
  if (failed_) return false;
  if (std::fwrite(header.data(), 1, header.size(), out_) != header.size() ||
      std::fwrite(body.data(), 1, body.size(), out_) != body.size() || std::fflush(out_) != 0)
    failed_ = true;
  return !failed_;
}

}  // namespace deadsym
