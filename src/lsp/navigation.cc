#include "lsp/navigation.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/is_reference.h"
#include "analysis/references.h"
#include "lsp/positions.h"
#include "lsp/request_text.h"
#include "lsp/run_lines.h"
#include "lsp/uri.h"
#include "text/clean.h"

namespace deadsym {
namespace {

// The files one request reads, each once: absolute names and current texts.
class FileTexts {
 public:
  explicit FileTexts(const RequestContext& context) : context_(context) {}

  // The absolute name of a file as the run's list names it.
  const std::string& absolute(const std::string& name) {
    auto found = absolute_.find(name);
    if (found == absolute_.end()) {
      found = absolute_.emplace(name, context_.documents.absolute(name)).first;
    }
    return found->second;
  }

  // The lines of a file now, none if it cannot be read. They view texts this object keeps.
  const RunLines& lines(const std::string& name) {
    const std::string& path = absolute(name);
    auto found = lines_.find(path);
    if (found != lines_.end()) return found->second;
    std::optional<std::string> text = context_.documents.text(path);
    const std::string_view kept =
        text ? std::string_view(texts_.emplace_back(std::move(*text))) : std::string_view();
    return lines_.emplace(path, RunLines(kept)).first->second;
  }

 private:
  const RequestContext& context_;
  std::map<std::string, std::string, std::less<>> absolute_;
  std::map<std::string, RunLines, std::less<>> lines_;
  std::deque<std::string> texts_;  // keeps each text where it is while more are added
};

// Under --each, the files of the programs that read one file, in the order they read them, each
// once: a procedure of another program that has the same name is another procedure. A header
// that several programs include belongs to each of them.
struct ProgramScope {
  std::vector<std::string> files;
  std::set<std::string, std::less<>> named;
};

// The scope of the file `path`; nothing in a run of one program, or for a file that no program
// read, where every file of the run counts.
std::optional<ProgramScope> scopeOf(const Snapshot& snapshot, const std::string& path) {
  std::optional<ProgramScope> scope;
  for (const std::vector<std::string>& program : snapshot.programs) {
    if (std::find(program.begin(), program.end(), path) == program.end()) continue;
    if (!scope) scope.emplace();
    for (const std::string& file : program) {
      if (scope->named.insert(file).second) scope->files.push_back(file);
    }
  }
  return scope;
}

// The number (from 1) of the run's line that ends the procedure declared on its line `from`:
// the next line whose second word is ENDP, else the file's last line.
int64_t procedureEnd(std::span<const std::string_view> lines, int64_t from) {
  for (auto n = static_cast<size_t>(from); n < lines.size(); ++n) {
    std::string_view rest = cleanView(lines[n]);
    takeCleanWord(rest);
    if (equalsIgnoreCase(takeCleanWord(rest), "endp")) return static_cast<int64_t>(n) + 1;
  }
  return static_cast<int64_t>(lines.size());
}

// For each run's line (from 1, at index n - 1) of a file, the line that ends a procedure
// declared there, as procedureEnd gives it: found in one pass from the end, so that a file of N
// procedures without ENDP costs N lines, not N times N.
std::vector<int64_t> procedureEnds(std::span<const std::string_view> lines) {
  std::vector<int64_t> ends(lines.size());
  auto next = static_cast<int64_t>(lines.size());
  for (size_t n = lines.size(); n-- > 0;) {
    std::string_view rest = cleanView(lines[n]);
    takeCleanWord(rest);
    if (equalsIgnoreCase(takeCleanWord(rest), "endp")) next = static_cast<int64_t>(n) + 1;
    ends[n] = next;
  }
  return ends;
}

// A name and the declarations it stands for; for locals, the lines of their procedure.
struct Target {
  std::string name;
  std::vector<const Declaration*> declarations;
  bool local = false;
  std::optional<ProgramScope> scope;  // under --each: where its declarations and uses are
  std::string file;                   // locals: the file of their procedure
  int64_t first = 0;                  // locals: the procedure's lines, from 1
  int64_t last = 0;
};

// The name under the cursor of a request and what it stands for, if the run declared it.
std::optional<Target> targetAt(const nlohmann::json& params, const RequestContext& context,
                               FileTexts& texts) {
  const std::optional<RequestedFile> file = requestedFile(params, context);
  const std::optional<LinePosition> position = requestedPosition(params);
  if (!file || !position) return std::nullopt;
  const RunLines runLines(file->text);
  const std::span<const std::string_view> editor = runLines.editorLines();
  if (position->line >= static_cast<int64_t>(editor.size())) return std::nullopt;
  const std::string_view editorLine = editor[static_cast<size_t>(position->line)];
  const size_t offset = byteOffset(editorLine, position->character);
  // The name is read in the run's line the cursor stands in, as the run read it; a cursor
  // right after a name that ends a piece of a long line stands at the start of the next.
  RunPlace place = runLines.runPlace(position->line, offset);
  const Snapshot& snapshot = context.snapshot;
  std::optional<ByteSpan> word = wordAt(runLines.line(place.line), place.offset, snapshot.rule);
  if (!word && place.offset == 0 && offset > 0) {
    place = {place.line - 1, runLines.line(place.line - 1).size()};
    word = wordAt(runLines.line(place.line), place.offset, snapshot.rule);
  }
  if (!word) return std::nullopt;
  const std::string_view line = runLines.line(place.line);
  Target target;
  target.name = std::string(line.substr(word->begin, word->end - word->begin));
  const int64_t at = place.line;

  // The procedure the cursor stands in: the last one declared in the file before it, unless an
  // ENDP came between. The closing line is still the procedure's: it may name its locals.
  const Declaration* procedure = nullptr;
  for (const Declaration& declaration : snapshot.declarations) {
    if (declaration.kind != ItemKind::kProcedure || declaration.line > at) continue;
    if (procedure != nullptr && declaration.line <= procedure->line) continue;
    if (texts.absolute(declaration.file) == file->path) procedure = &declaration;
  }
  if (procedure != nullptr) {
    const int64_t end = procedureEnd(runLines.lines(), procedure->line);
    if (at <= end) {
      for (const Declaration& declaration : snapshot.declarations) {
        if (declaration.kind == ItemKind::kLocal && declaration.name == target.name &&
            declaration.procedure == procedure->name && declaration.line >= procedure->line &&
            declaration.line <= end && texts.absolute(declaration.file) == file->path) {
          target.declarations.push_back(&declaration);
        }
      }
      if (!target.declarations.empty()) {
        target.local = true;
        target.file = procedure->file;
        target.first = procedure->line;
        target.last = end;
        return target;
      }
    }
  }
  target.scope = scopeOf(snapshot, file->path);
  for (const Declaration& declaration : snapshot.declarations) {
    if (declaration.kind != ItemKind::kLocal && declaration.name == target.name &&
        (!target.scope || target.scope->named.contains(texts.absolute(declaration.file)))) {
      target.declarations.push_back(&declaration);
    }
  }
  if (target.declarations.empty()) return std::nullopt;
  return target;
}

// The Location of the name on the run's line `line` (from 1) of a file; the whole line where
// the name is not found in it now.
nlohmann::json locationOf(const std::string& file, int64_t line, std::string_view name,
                          const RequestContext& context, FileTexts& texts) {
  const RunLines& lines = texts.lines(file);
  const std::string_view text = lines.line(line);
  const ByteSpan span =
      findName(text, name, context.snapshot.rule).value_or(ByteSpan{0, text.size()});
  return {{"uri", uriFromPath(texts.absolute(file))}, {"range", rangeOn(lines, line, span)}};
}

nlohmann::json declarationLocations(const Target& target, const RequestContext& context,
                                    FileTexts& texts) {
  nlohmann::json locations = nlohmann::json::array();
  for (const Declaration* declaration : target.declarations) {
    locations.push_back(
        locationOf(declaration->file, declaration->line, target.name, context, texts));
  }
  return locations;
}

bool wantsDeclaration(const nlohmann::json& params) {
  const auto context = params.find("context");
  if (context == params.end() || !context->is_object()) return false;
  const auto include = context->find("includeDeclaration");
  return include != context->end() && include->is_boolean() && include->get<bool>();
}

// What the files' references to a target are tested with, made once for the request: the kinds
// its declarations have, and the lines that declare it, by absolute file name. A label declared
// N times in N files is so tested in time linear in N, not N times N.
struct TargetFacts {
  bool global = false;
  bool procedure = false;
  bool label = false;
  std::map<std::string, std::set<int64_t>, std::less<>> declaringLines;

  TargetFacts(const Target& target, FileTexts& texts) {
    for (const Declaration* d : target.declarations) {
      global = global || d->kind == ItemKind::kGlobal;
      procedure = procedure || d->kind == ItemKind::kProcedure;
      label = label || d->kind == ItemKind::kLabel;
      declaringLines[texts.absolute(d->file)].insert(d->line);
    }
  }

  // Whether the run's line `line` (from 1) of the file named `path` declares the target.
  bool declares(const std::string& path, int64_t line) const {
    const auto it = declaringLines.find(path);
    return it != declaringLines.end() && it->second.contains(line);
  }
};

// The run's lines of the file `file` from `first` to `last` (from 1) that reference the target,
// as the pass that counts its references counts them.
void addReferences(const Target& target, const TargetFacts& facts, const std::string& file,
                   int64_t first, int64_t last, const RequestContext& context, FileTexts& texts,
                   nlohmann::json& locations) {
  const std::span<const std::string_view> lines = texts.lines(file).lines();
  const Snapshot& snapshot = context.snapshot;
  const std::vector<std::string> counted = countedLines(lines, snapshot.masm, target.local ? 3 : 4);
  const bool global = facts.global;
  const bool procedure = facts.procedure;
  const bool label = facts.label;
  const std::string& path = texts.absolute(file);
  last = std::min(last, static_cast<int64_t>(lines.size()));
  for (int64_t n = std::max<int64_t>(first, 1); n <= last; ++n) {
    const std::string& line = counted[static_cast<size_t>(n - 1)];
    if (line.find(target.name) == std::string::npos || facts.declares(path, n)) continue;
    bool references =
        (target.local || global) && isReference(line, target.name, false, snapshot.rule);
    if (!references && (procedure || label)) {
      // Procedures and labels are not counted on the lines that declare or end procedures.
      std::string_view rest = cleanView(lines[static_cast<size_t>(n - 1)]);
      takeCleanWord(rest);
      references = countsProcLabelRefs(takeCleanWord(rest)) &&
                   ((procedure && isReference(line, target.name, false, snapshot.rule)) ||
                    (label && isReference(line, target.name, true, snapshot.rule)));
    }
    if (references) locations.push_back(locationOf(file, n, target.name, context, texts));
  }
}

nlohmann::json::number_integer_t symbolKind(ItemKind kind) {
  switch (kind) {
    case ItemKind::kProcedure:
      return 12;  // Function
    case ItemKind::kLabel:
      return 14;  // Constant
    case ItemKind::kGlobal:
    case ItemKind::kLocal:
      return 13;  // Variable
  }
  return 13;
}

// A DocumentSymbol for a declaration on the run's line `declaration.line` of `lines`, spanning
// it to the run's line `last` (both from 1).
nlohmann::json documentSymbol(const Declaration& declaration, int64_t last, const RunLines& lines,
                              WordRule rule) {
  const std::string_view text = lines.line(declaration.line);
  const ByteSpan name = findName(text, declaration.name, rule).value_or(ByteSpan{0, text.size()});
  return {{"name", declaration.name},
          {"detail", kindName(declaration.kind)},
          {"kind", symbolKind(declaration.kind)},
          {"range",
           {{"start", positionOn(lines, declaration.line, 0)},
            {"end", positionOn(lines, last, lines.line(last).size())}}},
          {"selectionRange", rangeOn(lines, declaration.line, name)}};
}

}  // namespace

nlohmann::json answerDefinition(const nlohmann::json& params, const RequestContext& context) {
  FileTexts texts(context);
  const std::optional<Target> target = targetAt(params, context, texts);
  if (!target) return nullptr;
  return declarationLocations(*target, context, texts);
}

nlohmann::json answerReferences(const nlohmann::json& params, const RequestContext& context) {
  FileTexts texts(context);
  const std::optional<Target> target = targetAt(params, context, texts);
  if (!target) return nullptr;
  nlohmann::json locations = wantsDeclaration(params)
                                 ? declarationLocations(*target, context, texts)
                                 : nlohmann::json::array();
  const TargetFacts facts(*target, texts);
  if (target->local) {
    // Locals are counted from the line after their procedure's to its ENDP line.
    addReferences(*target, facts, target->file, target->first + 1, target->last, context, texts,
                  locations);
    return locations;
  }
  std::set<std::string> read;
  for (const std::string& file : target->scope ? target->scope->files : context.snapshot.files) {
    if (!read.insert(texts.absolute(file)).second) continue;
    addReferences(*target, facts, file, 1, std::numeric_limits<int64_t>::max(), context, texts,
                  locations);
  }
  return locations;
}

nlohmann::json answerDocumentSymbol(const nlohmann::json& params, const RequestContext& context) {
  const std::optional<RequestedFile> file = requestedFile(params, context);
  if (!file) return nullptr;
  FileTexts texts(context);
  const RunLines lines(file->text);
  const auto lineCount = static_cast<int64_t>(lines.lines().size());
  std::vector<const Declaration*> declarations;
  for (const Declaration& declaration : context.snapshot.declarations) {
    if (declaration.line < 1 || declaration.line > lineCount || declaration.name == "@@") continue;
    if (texts.absolute(declaration.file) == file->path) declarations.push_back(&declaration);
  }
  std::stable_sort(declarations.begin(), declarations.end(),
                   [](const Declaration* a, const Declaration* b) { return a->line < b->line; });
  const WordRule rule = context.snapshot.rule;
  nlohmann::json symbols = nlohmann::json::array();
  // The procedure whose lines the next declarations may fall in (its place in `symbols`), and
  // where it ends.
  std::optional<size_t> open;
  int64_t openEnd = 0;
  const std::vector<int64_t> ends = procedureEnds(lines.lines());
  for (const Declaration* declaration : declarations) {
    const bool inside = open && declaration->line <= openEnd;
    if (declaration->kind == ItemKind::kProcedure) {
      // The declaration's line is within the file (tested above): its end is the first ENDP
      // after it.
      const int64_t end = static_cast<size_t>(declaration->line) < ends.size()
                              ? ends[static_cast<size_t>(declaration->line)]
                              : lineCount;
      nlohmann::json symbol = documentSymbol(*declaration, end, lines, rule);
      symbol["children"] = nlohmann::json::array();
      open = symbols.size();
      openEnd = end;
      symbols.push_back(std::move(symbol));
    } else if (inside && declaration->kind != ItemKind::kGlobal) {
      symbols[*open]["children"].push_back(
          documentSymbol(*declaration, declaration->line, lines, rule));
    } else if (declaration->kind != ItemKind::kLocal) {
      symbols.push_back(documentSymbol(*declaration, declaration->line, lines, rule));
    }
  }
  return symbols;
}

}  // namespace deadsym
