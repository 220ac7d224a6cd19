#include "driver/run_record.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <tuple>

#include "analysis/report.h"
#include "analysis/state.h"

namespace deadsym {

namespace {

Declaration declarationOf(const Symbol& symbol, ItemKind kind) {
  return Declaration{kind, std::string(symbol.name),
                     kind == ItemKind::kLocal ? std::string(symbol.procName) : std::string(),
                     std::string(symbol.fileName), symbol.line};
}

auto placeOf(const Declaration& d) {
  return std::tie(d.file, d.line, d.kind, d.name, d.procedure);
}

bool earlier(const Declaration& a, const Declaration& b) {
  return placeOf(a) < placeOf(b);
}

// Sorts `all` by file and line, each record once.
void sortOnce(std::vector<Declaration>& all) {
  std::sort(all.begin(), all.end(), earlier);
  all.erase(std::unique(all.begin(), all.end()), all.end());
}

}  // namespace

void recordDeclarations(const AnalysisState& state, RunRecord& record) {
  std::vector<Declaration>& into = record.declarations;
  for (const Symbol& symbol : state.procsAndLabels)
    into.push_back(declarationOf(symbol, symbol.isLabel ? ItemKind::kLabel : ItemKind::kProcedure));
  for (const Symbol& symbol : state.globalVars)
    into.push_back(declarationOf(symbol, ItemKind::kGlobal));
  for (const Symbol& symbol : state.unrefLocals)
    into.push_back(declarationOf(symbol, ItemKind::kLocal));
  for (const Symbol& symbol : state.referencedLocals)
    into.push_back(declarationOf(symbol, ItemKind::kLocal));
}

void finishRecord(const AnalysisState& run, const Findings& findings, RunRecord& record) {
  std::set<std::string_view> named;
  for (const SourceFile& source : run.sourceFiles) {
    if (named.insert(source.name).second) record.files.emplace_back(source.name);
  }
  for (const ReportItem& item : findings.items) {
    if (item.kept) continue;
    record.unreferenced.push_back(Declaration{item.kind, std::string(item.name),
                                              std::string(item.procedure), std::string(item.file),
                                              item.line});
  }
  for (const UnreadableFile& file : findings.unreadable) {
    record.unreadable.push_back(UnreadableSource{file.kind, std::string(file.name),
                                                 std::string(file.includer), file.includerLine,
                                                 std::string(file.reason)});
  }
  // A file that the list names twice, or that several programs include, is declared in once.
  sortOnce(record.declarations);
  record.masm = run.masm.names;
  record.rule = run.masm.names ? WordRule::kMasm : WordRule::kPlain;
  record.keepComments = run.keepComments;
}

void renameFiles(RunRecord& record, const std::function<std::string(const std::string&)>& rename) {
  std::vector<std::string> files;
  std::set<std::string> named;
  for (const std::string& file : record.files) {
    std::string name = rename(file);
    if (named.insert(name).second) files.push_back(std::move(name));
  }
  record.files = std::move(files);
  for (Declaration& declaration : record.declarations)
    declaration.file = rename(declaration.file);
  sortOnce(record.declarations);
  // The reported items keep the report's order.
  std::set<Declaration, decltype(&earlier)> reported(earlier);
  std::vector<Declaration> items;
  for (Declaration& item : record.unreferenced) {
    item.file = rename(item.file);
    if (reported.insert(item).second) items.push_back(std::move(item));
  }
  record.unreferenced = std::move(items);
}

}  // namespace deadsym
