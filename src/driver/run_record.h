// What a run leaves for a caller that goes on using it (the language server): every record it
// made and every item it reported, with texts of their own, since the run's names go with it.
#ifndef DEADSYM_DRIVER_RUN_RECORD_H_
#define DEADSYM_DRIVER_RUN_RECORD_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "text/match.h"

namespace deadsym {

// One procedure, label, global or local, where it is declared.
struct Declaration {
  ItemKind kind = ItemKind::kProcedure;
  std::string name;       // as the declaring line writes it
  std::string procedure;  // for a local: its procedure; empty otherwise
  std::string file;       // as the source list names it
  int64_t line = 0;       // 1-based
  // --reach: for an item only unreachable items name, them, as the report gives them.
  std::string usedBy;

  bool operator==(const Declaration&) const = default;
};

// A file the run could not read.
struct UnreadableSource {
  UnreadableFile::Kind kind = UnreadableFile::kSource;
  std::string name;
  std::string includer;  // the file whose include line named it; empty for a listed file
  int64_t includerLine = 0;
  std::string reason;  // in a few words; may be empty

  bool operator==(const UnreadableSource&) const = default;
};

// Filled by runDeadsym when RunOptions::record is set.
struct RunRecord {
  std::vector<std::string> files;  // the sources read, in list order, as named, once each
  // Every procedure, label, global and local, in the order the run made them: a file the list
  // names twice, or that several programs include, gives its records again. sortDeclarations()
  // puts them by file and line, each once.
  std::vector<Declaration> declarations;
  std::vector<Declaration> unreferenced;     // the reported items (those kept out are left out)
  std::vector<UnreadableSource> unreadable;  // sources and includes that could not be read
  bool masm = false;                         // --masm: names matched as the assembler reads them
  WordRule rule = WordRule::kPlain;          // the whole-word rule the run matched names by
  bool keepComments = false;                 // `deadsym: keep` comments were read (--masm, --keep)
  // Under --each, the files each program read: its listed sources and what they include, as
  // named, once each. Empty for a run of one program.
  std::vector<std::vector<std::string>> programs;
};

struct AnalysisState;
struct Findings;

// Adds the records of `state` (a run's, or one program's of --each) to `record`: procedures,
// labels, globals, the locals judged unreferenced and, where the state kept them, the
// referenced ones.
void recordDeclarations(const AnalysisState& state, RunRecord& record);

// Adds the files that one program of --each read, its state `program`, to `record.programs`.
void recordProgramFiles(const AnalysisState& program, RunRecord& record);

// Finishes `record` once the run has found `findings`: its sources (from `run`, the run's
// state), the reported items and the files it could not read.
void finishRecord(const AnalysisState& run, const Findings& findings, RunRecord& record);

// Names the sources, the programs' files and the reported items of `record` by `rename`, each
// once: under --each, a header that two programs include by names of their own (a/../inc/h.inc,
// b/../inc/h.inc) is one file.
void renameFiles(RunRecord& record, const std::function<std::string(const std::string&)>& rename);

// Names the files of `declarations` by `rename`, and sorts them by file, line and kind, each
// record once. Apart from renameFiles: a project's records (122,000 on a 300,000-line one)
// take the language server some 15 ms to sort, which the diagnostics need not wait for.
void sortDeclarations(std::vector<Declaration>& declarations,
                      const std::function<std::string(const std::string&)>& rename);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_RUN_RECORD_H_
