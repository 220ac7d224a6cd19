// A file's lines as a run numbers them, against the lines an editor shows. A run reads a
// source line in pieces of at most kSourceReadLimit bytes and numbers each piece as a line of
// its own (so a line of exactly that many bytes is followed by an empty one); only a line feed
// ends its lines, where an editor ends one at a lone CR too; and a UTF-8 byte-order mark is no
// part of the first line for either. The server answers in the editor's lines, so a line and
// byte that a run gives go through this map, and a position an editor gives comes back through
// it. Files without such lines (or NULs), the usual case, map each line to itself and keep no
// pieces.
#ifndef DEADSYM_LSP_RUN_LINES_H_
#define DEADSYM_LSP_RUN_LINES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace deadsym {

// Byte `offset` of the editor's line `line` (from 0).
struct EditorPlace {
  int64_t line = 0;
  size_t offset = 0;

  bool operator==(const EditorPlace&) const = default;
};

// Byte `offset` of the run's line `line` (from 1, as the run numbers them).
struct RunPlace {
  int64_t line = 1;
  size_t offset = 0;

  bool operator==(const RunPlace&) const = default;
};

class RunLines {
 public:
  // The lines of `text`, which must outlive this: they view it.
  explicit RunLines(std::string_view text);

  // The run's lines, the first numbered 1, without their line ends (a piece that the run cut
  // from a longer line ends where it was cut), each up to its first NUL as the run reads it.
  std::span<const std::string_view> lines() const;
  // The run's line `number` (from 1); empty past the end.
  std::string_view line(int64_t number) const;
  // The editor's lines, the first numbered 0, as positions.h splits them.
  std::span<const std::string_view> editorLines() const { return editor_; }

  // Where byte `offset` (clipped to the line) of the run's line `line` stands in the editor's
  // lines. A line past either end maps as if every line there were an editor line of its own.
  EditorPlace editorPlace(int64_t line, size_t offset) const;
  // The run's line and byte of byte `offset` (clipped to the line) of the editor's line
  // `line`: the piece the byte falls in, the end of a line in its last piece. A line past
  // either end maps as if every line there were a run line of its own.
  RunPlace runPlace(int64_t line, size_t offset) const;

 private:
  size_t startOf(std::string_view line) const {
    return static_cast<size_t>(line.data() - text_.data());
  }

  std::string_view text_;  // after a byte-order mark
  std::vector<std::string_view> editor_;
  // The run's lines where they are not the editor's; empty where they are.
  std::vector<std::string_view> pieces_;
  size_t textLines_ = 0;  // the editor's lines less an empty one after the text's last end
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_RUN_LINES_H_
