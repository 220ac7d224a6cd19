// What one analysis run leaves for the language server: the declarations, the reported items
// and the files it could not read, owning their texts, and which edit it answers. The server
// keeps one at a time; the request handlers read it.
#ifndef DEADSYM_LSP_SNAPSHOT_H_
#define DEADSYM_LSP_SNAPSHOT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_record.h"
#include "text/match.h"

namespace deadsym {

struct Snapshot {
  std::vector<std::string> arguments;  // the run's command line (no program name)
  // The sources it read, in list order, by absolute name, once each however the run named
  // them; the declarations and reported items name their files so too, each record once.
  std::vector<std::string> files;
  std::vector<Declaration> declarations;  // procedures, labels, globals, locals: every record
  std::vector<Declaration> unreferenced;  // the reported items (kept ones left out)
  std::vector<UnreadableSource> unreadable;
  // Under --each, the files each program read, by absolute name: a name declared in one
  // program is not the same name in another. Empty for a run of one program.
  std::vector<std::vector<std::string>> programs;
  bool masm = false;                 // names matched as the assembler reads them
  WordRule rule = WordRule::kPlain;  // the whole-word rule of the run
  bool keepComments = false;         // the run read `deadsym: keep` comments
  std::string folder;                // the workspace folder the run worked in ('/' separated)
  uint64_t generation = 0;           // the edit it answers: 0 before the first run
};

}  // namespace deadsym

#endif  // DEADSYM_LSP_SNAPSHOT_H_
