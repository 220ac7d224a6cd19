// The state one run of the analysis shares between the driver and every step of a pass.
#ifndef DEADSYM_ANALYSIS_STATE_H_
#define DEADSYM_ANALYSIS_STATE_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lost_readings.h"
#include "analysis/masm_file.h"
#include "analysis/masm_options.h"
#include "analysis/open_locals.h"
#include "analysis/reading_notes.h"
#include "analysis/reference_counter.h"
#include "analysis/symbol.h"
#include "text/datatypes.h"
#include "text/file_system.h"
#include "text/name_pool.h"
#include "text/output.h"
#include "text/path_search.h"

namespace deadsym {

// One name of the source list, with the entry whose include line added it (-1 for names from
// the command line and list files) and, once pass 1 has opened it, which file it is, so that
// include cycles can be told apart whatever the spelling of their names.
struct SourceFile {
  // The name is kept in `names`, the pool of the state whose list holds the entry: a list of a
  // million names holds a million entries, and a string of each one's own would cost more than
  // the entry. A listed name is copied as it comes, its bytes bounded by the list's; an
  // included one is interned, since every module may include the same header by a long name.
  SourceFile(NamePool& names, std::string_view fileName, int64_t includer = -1)
      : name(includer < 0 ? names.keep(fileName) : names.intern(fileName)), includedBy(includer) {}

  static constexpr uint32_t kNotNoted = UINT32_MAX;

  // Which file it is, once pass 1 has opened it.
  std::optional<FileIdentity> identity() const {
    return identified_ ? std::optional<FileIdentity>(identity_) : std::nullopt;
  }
  void setIdentity(const std::optional<FileIdentity>& identity) {
    identified_ = identity.has_value();
    identity_ = identity.value_or(FileIdentity());
  }

  std::string_view name;  // in the pool named above
  int64_t includedBy = -1;
  int64_t includeLine = 0;  // the line of the include that added it
  // Where the passes noted it as a file they could not open, in the list of such files they
  // were given; kNotNoted before that. (More than four billion of them would need hundreds of
  // gigabytes of entries first.)
  uint32_t notedAt = kNotNoted;
  // Under --masm: not read, being another name of a file already in the list, or a file
  // that could not be opened in pass 1 (its message is printed once).
  bool skip = false;
  bool unreadable = false;  // pass 1 could not open it

 private:
  // An optional of its own would take eight bytes more, for the flag and its padding.
  bool identified_ = false;
  FileIdentity identity_;
};

// Only ever appended to while a run lasts; the same name may stand in it more than once. A
// deque: appending never moves the entries, so a list of a million names grows without
// holding a second, larger copy of itself for a while, or spare room at the end.
using SourceFileList = std::deque<SourceFile>;
static_assert(sizeof(SourceFile) <= 56,
              "an entry of the list is at most 56 bytes besides its name");

// What carries over from file to file and from pass to pass: a file that ends inside a
// structure or a procedure leaves it open for the next one. (The open locals carry over too,
// and are kept apart: see OpenLocals.)
struct Standing {
  bool insideProc = false;
  int64_t structDepth = 0;
  std::string_view currentProc;  // in the run's names; empty before the first procedure

  bool operator==(const Standing&) const = default;
};

// How a run reads its sources: set from the command line before pass 1, and the same in
// every pass and every helper thread after that.
struct Settings {
  bool verbose = false;
  // How sources are read beyond the plain rules (--masm and the include switches).
  MasmOptions masm;
  // With --keep or --masm: whether a line's comment may ask to keep what it declares out of
  // the report.
  bool keepComments = false;
  // Set for a caller that asks for every record (the language server): the locals that were
  // referenced are kept when their procedure ends, instead of being released.
  bool keepsReferencedLocals = false;
};

// Where the reading stands: the pass, the entry of the source list and the line being read,
// and what one file leaves open for the next.
struct ReadingPosition {
  int pass = 0;
  size_t currentEntry = 0;       // index in the source list of the file being read
  std::string_view currentFile;  // in the state's names
  int64_t lineNumber = 0;
  Standing standing;
  MasmFileState masmFile;         // --masm: where the reading of the current file stands
  size_t nextAnonymousLabel = 0;  // pass 4: the first anonymous label not yet passed
  bool lineKeeps = false;         // the line being read asks to keep what it declares
  // A LOCAL line being dispatched, copied out of the reader's buffer: its words are views into
  // it, and the list may read on from the same file, which moves that buffer. Kept here so that
  // its storage is reused from line to line instead of being allocated for each.
  std::string lineCopy;
};

// What the passes found: the records of every declared item, and the lines they read.
struct Found {
  SymbolList procsAndLabels;
  SymbolList globalVars;
  OpenLocals procLocals;  // of the open procedure; emptied only by closeProcedure()
  SymbolList unrefLocals;
  SymbolList referencedLocals;  // where Settings::keepsReferencedLocals asks for them
  std::vector<AnonymousLabel> anonymousLabels;  // --masm: the `@@` labels pass 3 met
  int64_t totalLines = 0;
  LostReadings lost;  // files read in pass 1 that a later pass could not open
};

class ReachRecorder;

// What lets a pass do without reading a file: neither changes what a run finds or prints.
struct SpeedHooks {
  ReadingNotes readingNotes;  // what pass 1 noted of each file it read, for pass 2 and repeats
  // While a reading is taped for other programs to repeat (pass 2 going over the alias lines
  // of a file, pass 3 reading it): where the words it asks the datatypes about go, with their
  // answers. Null otherwise.
  DatatypeQuestions* datatypeQuestions = nullptr;
};

// One per run, made by the driver before anything is printed and kept to the end of the run.
// `out` and `files` must outlive it. Its data is in named groups: how the run reads
// (`settings`), where the reading stands (`at`), what it found (`found`) and what spares it
// readings (`hooks`); beside them the source list, the datatypes and the reference counter,
// which every pass uses.
struct AnalysisState {
  AnalysisState(Output& output, FileSystem& fileSystem, const MatchingOptions& matching = {})
      : out(output), files(fileSystem), references(matching) {}

  Output& out;
  FileSystem& files;  // where sources, list and datatype files are opened

  // File and procedure names, one copy each, for the records to view. Declared before the
  // records, so that it outlives them.
  NamePool names;

  Settings settings;
  ReadingPosition at;
  Found found;

  // Which records a line references. Declared after the records, so that it goes first.
  ReferenceCounter references;
  // --reach: where pass 4 notes which item each line belongs to and which it names, counting
  // them as it goes. Null otherwise.
  ReachRecorder* reachRecorder = nullptr;

  DatatypeTable datatypes;
  SpeedHooks hooks;

  // The source list, and under --masm how include names are looked up.
  SourceFileList sourceFiles;
  std::set<FileIdentity> knownFiles;        // --masm: the files of the list, each once
  std::set<std::string> missingFiles;       // --masm: included names no file answers to
  std::optional<PathSearch> includeSearch;  // set when includes are looked up
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_STATE_H_
