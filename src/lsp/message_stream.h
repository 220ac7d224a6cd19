// Messages of the protocol as they travel: a header of "Name: value" lines, the first of them
// Content-Length, an empty line, then that many bytes of JSON.
#ifndef DEADSYM_LSP_MESSAGE_STREAM_H_
#define DEADSYM_LSP_MESSAGE_STREAM_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "text/thread_safety.h"

namespace deadsym {

// The longest message the server reads: 64 MiB, room for a document of a million lines. A
// longer one is read past and answered as a bad request, so that a client's mistake cannot
// make the server hold all it sends.
inline constexpr size_t kMessageLimit = size_t{64} << 20;

struct IncomingMessage {
  enum Kind {
    kMessage,   // `body` holds it
    kTooLong,   // past kMessageLimit: read past, not kept
    kNoLength,  // a header without a usable Content-Length: the bytes up to its end were dropped
    kEnd,       // the input ended (inside a message or between two)
  } kind = kEnd;
  std::string body;
};

// Reads the next message from `in`. A Content-Length that promises more than the input holds
// ends it (kEnd). A wrong one (a byte short or long, negative, no number) costs the messages
// it runs into, not the session: the header line that has the rest of a body before its
// "Content-Length:" is read from there, so the stream finds its frames again at the next
// header.
IncomingMessage readMessage(std::FILE* in);

// Writes whole messages to a stream: the server's thread answers requests while the analysis
// thread publishes diagnostics, and their frames must never interleave.
class MessageWriter {
 public:
  explicit MessageWriter(std::FILE* out) : out_(out) {}
  // Frames `body` and flushes it. False once the stream has failed.
  bool write(std::string_view body);

 private:
  Mutex lock_;
  std::FILE* out_ GUARDED_BY(lock_);
  bool failed_ GUARDED_BY(lock_) = false;
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_MESSAGE_STREAM_H_
