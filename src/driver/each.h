// A run split into programs (--each): a collection of programs (a snippet or tutorial
// repository, an SDK's example tree) read program by program, each with the files it includes
// and nothing else, so that one program's names and datatypes do not change how another is
// read. Here: how the listed sources fall into programs, which listed files are read only as
// the includes of others, and how the findings of the programs make one report.
#ifndef DEADSYM_DRIVER_EACH_H_
#define DEADSYM_DRIVER_EACH_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "analysis/report.h"
#include "analysis/state.h"
#include "driver/long_switches.h"
#include "text/platform.h"

namespace deadsym {

// One program: a name for its progress line and the listed entries it reads, in list order.
struct Program {
  std::string name;
  std::vector<size_t> entries;  // indexes into the run's listed sources
};

// Splits the listed sources into programs, in the order of their first entries. `listOf`
// gives for each entry the list file it came from, or empty for a name on the command line.
// kFolder: the entries of one folder; kList: the entries of one list file (the names on the
// command line together are one more); kFile: each entry alone. Empty entries, which no pass
// reads, are in no program. `separators` are the characters that end a folder's name.
std::vector<Program> splitIntoPrograms(const SourceFileList& listed,
                                       std::span<const std::string_view> listOf, EachMode mode,
                                       std::string_view separators);

// The folder of a source name, as a program is known by: "." for a name without one.
std::string folderOf(std::string_view name, std::string_view separators);

// A file as the programs share it: by its identity once opened, else by its name.
struct FileKey {
  std::optional<FileIdentity> identity;
  std::string name;  // when there is no identity

  auto operator<=>(const FileKey&) const = default;
};

// The file of a list entry that pass 1 read; none for one it did not.
std::optional<FileKey> readFileKey(const SourceFile& entry);

// Which file each read entry of a program's list is, and the lines pass 1 read of it; the
// entries pass 1 could not open are not read.
struct ProgramFiles {
  std::map<std::string_view, FileKey> byName;     // names view the program's state
  std::vector<std::pair<FileKey, int64_t>> read;  // in list order, each entry once
};
ProgramFiles filesOf(const AnalysisState& state, std::span<const int64_t> entryLines);

// What pass 1 of one program found it includes: each included file with the listed entry
// (an index into the run's listed sources) whose chain of includes reached it.
struct IncludedFile {
  FileKey file;
  size_t root = 0;
};
std::vector<IncludedFile> includedFiles(const AnalysisState& state,
                                        std::span<const size_t> listedEntries);

// Which listed entries are read only as the includes of others: those that some listed file
// includes, directly or through others, as long as some includer that is read on its own
// leads to them (two listed files that include each other are not both left out). `keys`
// gives each listed entry's file, where it could be opened.
std::vector<bool> readByIncluders(std::span<const std::optional<FileKey>> keys,
                                  std::span<const IncludedFile> included);

// The findings of the programs, merged: an item is reported when every program that reads
// its file reports it, once however many programs do; files are ordered as the list names them (the
// files only included after them, in the order the programs met them), and a file's items as the
// first program to report them gave them. Lines are counted once a file.
class MergedFindings {
 public:
  // The listed files, in list order: the order of the report.
  void setListed(std::span<const std::optional<FileKey>> listed);

  // One program's files and the items it reports (before keep entries and excludes).
  void addProgram(const ProgramFiles& files, std::span<const ReportItem> items);

  // The merged items, which view texts this object keeps (it must outlive them), and the
  // lines of the distinct files.
  std::vector<ReportItem> items() const;
  int64_t totalLines() const;

 private:
  struct FileSeen {
    size_t rank = 0;
    int64_t lines = 0;
    int readers = 0;
  };
  // The kind, the file, the line, the name, the procedure, and which of the program's items
  // so alike it is: a LOCAL line may name one local twice, and a program that reads a file
  // twice reports its items twice, as a plain run does.
  using ItemKey = std::tuple<int, FileKey, int64_t, std::string_view, std::string_view, int>;
  struct ItemSeen {
    ReportItem item;
    size_t order = 0;
    int reporters = 0;
  };

  std::string_view keep(std::string_view text);

  std::map<FileKey, FileSeen> files_;
  std::map<ItemKey, ItemSeen> items_;
  std::set<std::string, std::less<>> texts_;
  std::deque<ItemUsers> users_;  // what the items' usedBy point at (--reach)
};

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_EACH_H_
