/*
 * Turns a run's state and findings into a RunRecord of owned strings. recordDeclarations and
 * recordProgramFiles add to it per program, and finishRecord adds the run's sources, reported
 * items and unreadable files. renameFiles and sortDeclarations then rename files by the caller's
 * function and drop repeats, and sortDeclarations also orders the records. Renaming goes through
 * RenameOnce, which calls the function once per distinct name.
 */
#include "driver/run_record.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "analysis/report.h"
#include "analysis/state.h"

namespace deadsym {

namespace {

// Only a local keeps its procedure; usedBy starts empty here.
Declaration declarationOf(const Symbol& symbol, ItemKind kind) {
  return Declaration{kind,
                     std::string(symbol.name),
                     kind == ItemKind::kLocal ? std::string(symbol.procName) : std::string(),
                     std::string(symbol.fileName),
                     symbol.line,
                     {}};
}

// usedBy takes no part, so two records that differ only there count as one place.
auto placeOf(const Declaration& d) {
  return std::tie(d.file, d.line, d.kind, d.name, d.procedure);
}

bool earlier(const Declaration& a, const Declaration& b) {
  return placeOf(a) < placeOf(b);
}

// Sorts `all` by file and line, each record once. A project's records name a few dozen files
// by long names, mostly in runs of one file, and comparing pairs of such names was most of the
// sorting: each record's file is ranked once, and the records sorted by rank.
void sortOnce(std::vector<Declaration>& all) {
  // Records of one file mostly follow one another, so the map is probed once per run of a file,
  // not once per record.
  std::map<std::string_view, uint32_t> ranks;
  const std::string* last = nullptr;
  for (const Declaration& declaration : all) {
    if (last != nullptr && declaration.file == *last) continue;
    ranks.emplace(declaration.file, 0);
    last = &declaration.file;
  }
  uint32_t next = 0;
  // The map iterates names in string order, so the ranks sort as the names would: a.asm gets 0 and
  // b.asm gets 1.
  for (auto& [file, rank] : ranks)
    rank = next++;
  struct Key {
    uint32_t file;
    uint32_t index;
    int64_t line;
  };
  std::vector<Key> keys;
  keys.reserve(all.size());
  last = nullptr;
  uint32_t rank = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (last == nullptr || all[i].file != *last) {
      rank = ranks.find(all[i].file)->second;
      last = &all[i].file;
    }
    keys.push_back(Key{rank, static_cast<uint32_t>(i), all[i].line});
  }
  // Rank and line settle most pairs without a string compare; the rest break ties on kind, name
  // and procedure, as placeOf does.
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.line != b.line) return a.line < b.line;
    const Declaration& x = all[a.index];
    const Declaration& y = all[b.index];
    return std::tie(x.kind, x.name, x.procedure) < std::tie(y.kind, y.name, y.procedure);
  });
  // The records are put in place by following the permutation's cycles: a second vector of
  // them would be some 14 MB of fresh memory to fault in on a large project.
  std::vector<uint32_t> from(keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    from[i] = keys[i].index;
  // from[i] is the old index of the record that belongs at i. Each cycle is walked once, and
  // setting from[at] to at marks a slot done. For from {2,0,1}: the old first record is held, slot
  // 0 takes the old third, slot 2 takes the old second, and slot 1 takes the held one.
  for (size_t start = 0; start < from.size(); ++start) {
    if (from[start] == start) continue;
    Declaration held = std::move(all[start]);
    size_t at = start;
    while (from[at] != start) {
      const size_t next = from[at];
      all[at] = std::move(all[next]);
      from[at] = static_cast<uint32_t>(at);
      at = next;
    }
    all[at] = std::move(held);
    from[at] = static_cast<uint32_t>(at);
  }
  // unique drops a record that equals the one before it in every field, usedBy included.
  all.erase(std::unique(all.begin(), all.end()), all.end());
}

}  // namespace

// Reserving the larger of needed and twice the capacity keeps growth geometric across programs:
// with capacity 100 and needed 130, 200 is reserved.
void recordDeclarations(const AnalysisState& state, RunRecord& record) {
  std::vector<Declaration>& into = record.declarations;
  // Under --each every program adds its records: the vector grows by doubling, not to each
  // program's end exactly.
  const size_t needed = into.size() + state.found.procsAndLabels.size() +
                        state.found.globalVars.size() + state.found.unrefLocals.size() +
                        state.found.referencedLocals.size();
  if (needed > into.capacity()) into.reserve(std::max(needed, 2 * into.capacity()));
  for (const Symbol& symbol : state.found.procsAndLabels)
    into.push_back(declarationOf(symbol, symbol.isLabel ? ItemKind::kLabel : ItemKind::kProcedure));
  for (const Symbol& symbol : state.found.globalVars)
    into.push_back(declarationOf(symbol, ItemKind::kGlobal));
  for (const Symbol& symbol : state.found.unrefLocals)
    into.push_back(declarationOf(symbol, ItemKind::kLocal));
  for (const Symbol& symbol : state.found.referencedLocals)
    into.push_back(declarationOf(symbol, ItemKind::kLocal));
}

void recordProgramFiles(const AnalysisState& program, RunRecord& record) {
  // The list is added even for a program with no sources; the set views the state's names, so each
  // name is copied once, in source order.
  std::vector<std::string>& files = record.programs.emplace_back();
  std::set<std::string_view> named;
  for (const SourceFile& source : program.sourceFiles) {
    if (named.insert(source.name).second) files.emplace_back(source.name);
  }
}

// A source named more than once keeps only its first place in record.files.
void finishRecord(const AnalysisState& run, const Findings& findings, RunRecord& record) {
  std::set<std::string_view> named;
  for (const SourceFile& source : run.sourceFiles) {
    if (named.insert(source.name).second) record.files.emplace_back(source.name);
  }
  for (const ReportItem& item : findings.items) {
    if (item.kept) continue;
    record.unreferenced.push_back(Declaration{
        item.kind, std::string(item.name), std::string(item.procedure), std::string(item.file),
        item.line, item.usedBy != nullptr ? usersText(*item.usedBy) : std::string()});
  }
  for (const UnreadableFile& file : findings.unreadable) {
    record.unreadable.push_back(UnreadableSource{file.kind, std::string(file.name),
                                                 std::string(file.includer), file.includerLine,
                                                 std::string(file.reason)});
  }
  // rule follows the masm names switch alone: kMasm when it is set, kPlain otherwise.
  record.masm = run.settings.masm.names;
  record.rule = run.settings.masm.names ? WordRule::kMasm : WordRule::kPlain;
  record.keepComments = run.settings.keepComments;
}

namespace {

// `rename` called once a name: a file's records follow one another, mostly.
class RenameOnce {
 public:
  // rename is held by reference, so it must outlive this object.
  explicit RenameOnce(const std::function<std::string(const std::string&)>& rename)
      : rename_(rename) {}
  // The map is searched only when the name differs from the last one, and the cached pointers stay
  // valid because map nodes do not move on insertion. For a, a, b, a, rename is called twice and
  // the map is searched three times.
  void operator()(std::string& file) {
    if (lastName_ == nullptr || file != *lastName_) {
      auto it = renamed_.find(file);
      if (it == renamed_.end()) it = renamed_.emplace(file, rename_(file)).first;
      lastName_ = &it->first;
      lastRenamed_ = &it->second;
    }
    file = *lastRenamed_;
  }

 private:
  const std::function<std::string(const std::string&)>& rename_;
  std::map<std::string, std::string, std::less<>> renamed_;
  const std::string* lastName_ = nullptr;
  const std::string* lastRenamed_ = nullptr;
};

}  // namespace

void renameFiles(RunRecord& record, const std::function<std::string(const std::string&)>& rename) {
  RenameOnce renameOnce(rename);
  std::vector<std::string> files;
  std::set<std::string> named;
  for (std::string& file : record.files) {
    renameOnce(file);
    // Only a name not yet seen is moved out; a repeat stays in the old vector, which is then
    // dropped.
    if (named.insert(file).second) files.push_back(std::move(file));
  }
  record.files = std::move(files);
  for (std::vector<std::string>& program : record.programs) {
    std::set<std::string> inProgram;
    for (std::string& file : program)
      renameOnce(file);
    // erase_if visits in order, so the first of each renamed name stays.
    std::erase_if(program, [&](const std::string& file) { return !inProgram.insert(file).second; });
  }
  // The reported items keep the report's order.
  std::set<Declaration, decltype(&earlier)> reported(earlier);
  std::vector<Declaration> items;
  for (Declaration& item : record.unreferenced) {
    renameOnce(item.file);
    if (reported.insert(item).second) items.push_back(std::move(item));
  }
  record.unreferenced = std::move(items);
}

// Renaming comes first, so that two names for one header rank as one file and their equal records
// fold together.
void sortDeclarations(std::vector<Declaration>& declarations,
                      const std::function<std::string(const std::string&)>& rename) {
  RenameOnce renameOnce(rename);
  for (Declaration& declaration : declarations)
    renameOnce(declaration.file);
  sortOnce(declarations);
}

}  // namespace deadsym
