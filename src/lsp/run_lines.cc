#include "lsp/run_lines.h"

#include <algorithm>

#include "lsp/positions.h"
#include "text/line_reader.h"

namespace deadsym {

RunLines::RunLines(std::string_view text) : text_(text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  editor_ = splitLines(text_);
  // The editor's lines are the run's unless one is cut into pieces or ends at a lone CR. A
  // line that ends with a line end is cut when its text fills a read, since the line end then
  // needs a read of its own; the last line without one only when it is longer.
  bool same = true;
  for (const std::string_view line : editor_) {
    const size_t end = startOf(line) + line.size();
    if (end == text_.size()) {
      same = same && line.size() <= kSourceReadLimit;
    } else {
      const bool loneCr = text_[end] == '\r' && (end + 1 == text_.size() || text_[end + 1] != '\n');
      same = same && !loneCr && line.size() < kSourceReadLimit;
    }
  }
  // An empty last line is the end of the text, which the run reads no line from.
  textLines_ = editor_.back().empty() ? editor_.size() - 1 : editor_.size();
  // The run reads a line's text up to its first NUL, though the NUL ends no line.
  if (same && text_.find('\0') == std::string_view::npos) return;
  size_t at = 0;
  while (at < text_.size()) {
    const size_t feed = text_.find('\n', at);
    const bool ended = feed != std::string_view::npos;
    size_t end = ended ? feed : text_.size();
    if (ended && end > at && text_[end - 1] == '\r') --end;
    const auto addPiece = [&](size_t length) {
      const std::string_view piece = text_.substr(at, length);
      pieces_.push_back(piece.substr(0, piece.find('\0')));
      at += length;
    };
    while (end - at >= kSourceReadLimit)
      addPiece(kSourceReadLimit);
    if (ended || at < end) addPiece(end - at);
    at = ended ? feed + 1 : text_.size();
  }
}

std::span<const std::string_view> RunLines::lines() const {
  if (pieces_.empty()) return std::span<const std::string_view>(editor_).first(textLines_);
  return pieces_;
}

std::string_view RunLines::line(int64_t number) const {
  if (number < 1 || static_cast<size_t>(number) > lines().size()) return {};
  return lines()[static_cast<size_t>(number - 1)];
}

EditorPlace RunLines::editorPlace(int64_t line, size_t offset) const {
  if (pieces_.empty() || line < 1) return {std::max<int64_t>(line - 1, 0), offset};
  const auto runCount = static_cast<int64_t>(pieces_.size());
  if (line > runCount) return {static_cast<int64_t>(textLines_) + line - runCount - 1, offset};
  const std::string_view piece = pieces_[static_cast<size_t>(line - 1)];
  const size_t at = startOf(piece) + std::min(offset, piece.size());
  // The last editor line that starts at or before the byte.
  const auto after = std::upper_bound(
      editor_.begin(), editor_.end(), at,
      [this](size_t byte, std::string_view editorLine) { return byte < startOf(editorLine); });
  const std::string_view editorLine = *(after - 1);
  return {after - 1 - editor_.begin(), std::min(at - startOf(editorLine), editorLine.size())};
}

RunPlace RunLines::runPlace(int64_t line, size_t offset) const {
  if (pieces_.empty() || line < 0) return {std::max<int64_t>(line, 0) + 1, offset};
  const auto editorCount = static_cast<int64_t>(textLines_);
  if (line >= editorCount) {
    return {static_cast<int64_t>(pieces_.size()) + 1 + line - editorCount, offset};
  }
  const std::string_view editorLine = editor_[static_cast<size_t>(line)];
  const size_t at = startOf(editorLine) + std::min(offset, editorLine.size());
  // The last piece that starts at or before the byte.
  const auto after = std::upper_bound(
      pieces_.begin(), pieces_.end(), at,
      [this](size_t byte, std::string_view piece) { return byte < startOf(piece); });
  if (after == pieces_.begin()) return {1, 0};
  const std::string_view piece = *(after - 1);
  return {after - pieces_.begin(), std::min(at - startOf(piece), piece.size())};
}

}  // namespace deadsym
