// A run split into programs: how listed files fall into programs, which are read only as the
// includes of others, and that one program read on its own reports what a plain run of it does.
#include "driver/each.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

std::vector<std::vector<size_t>> entriesOf(const std::vector<Program>& programs) {
  std::vector<std::vector<size_t>> entries;
  entries.reserve(programs.size());
  for (const Program& program : programs)
    entries.push_back(program.entries);
  return entries;
}

TEST(Each, SplitsTheListedFilesIntoPrograms) {
  NamePool names;
  SourceFileList listed;
  for (const char* name :
       {"a/one.asm", "b/two.asm", "", "a/three.asm", "./a/four.asm", "five.asm", "b\\six.asm"}) {
    listed.emplace_back(names, name);
  }
  const std::vector<std::string_view> lists = {"x.lst", "x.lst", "x.lst", "y.lst", "", "y.lst", ""};
  struct Case {
    EachMode mode;
    std::string_view separators;
    std::vector<std::vector<size_t>> programs;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // A folder a program, "./a" and "a" one folder; '\' separates only where it may.
      {EachMode::kFolder, "/", {{0, 3, 4}, {1}, {5, 6}}, {"a", "b", "."}},
      {EachMode::kFolder, "/\\", {{0, 3, 4}, {1, 6}, {5}}, {"a", "b", "."}},
      // A list a program, the names on the command line one more; the empty entry in none.
      {EachMode::kList, "/", {{0, 1}, {3, 5}, {4, 6}}, {"@x.lst", "@y.lst", "(command line)"}},
      {EachMode::kFile,
       "/",
       {{0}, {1}, {3}, {4}, {5}, {6}},
       {"a/one.asm", "b/two.asm", "a/three.asm", "./a/four.asm", "five.asm", "b\\six.asm"}},
  };
  for (const Case& c : cases) {
    const std::vector<Program> programs = splitIntoPrograms(listed, lists, c.mode, c.separators);
    EXPECT_EQ(entriesOf(programs), c.programs) << static_cast<int>(c.mode) << c.separators;
    std::vector<std::string> names;
    names.reserve(programs.size());
    for (const Program& program : programs)
      names.push_back(program.name);
    EXPECT_EQ(names, c.names) << static_cast<int>(c.mode) << c.separators;
  }
}

TEST(Each, ListedFilesThatOthersIncludeAreReadWithTheirIncluders) {
  const auto key = [](const char* name) { return std::optional<FileKey>({std::nullopt, name}); };
  const std::vector<std::optional<FileKey>> keys = {key("main.asm"),  key("data.inc"),
                                                    key("ring1.asm"), key("ring2.asm"),
                                                    std::nullopt,     key("deep.inc")};
  const std::vector<IncludedFile> included = {
      {{std::nullopt, "data.inc"}, 0},   // main.asm includes data.inc
      {{std::nullopt, "deep.inc"}, 0},   // and, through it, deep.inc
      {{std::nullopt, "main.asm"}, 0},   // a file that names itself stays
      {{std::nullopt, "ring2.asm"}, 2},  // two files that include each other
      {{std::nullopt, "ring1.asm"}, 3},
      {{std::nullopt, "other.inc"}, 3},  // an include no list names
  };
  // Of the ring, the first is read on its own and the second with it.
  EXPECT_EQ(readByIncluders(keys, included),
            std::vector<bool>({false, true, false, true, false, true}));
}

// The walk that tells which entries are left out visits each entry and inclusion once; it
// leaves out what a scan from the start after each ring, as it was, left out, on random graphs
// of rings, chains into rings and entries listed twice.
TEST(Each, ReadByIncludersAgreesWithARescanOnRandomGraphs) {
  const auto rescan = [](std::span<const std::optional<FileKey>> keys,
                         std::span<const IncludedFile> included) {
    std::map<FileKey, std::vector<size_t>> listedAs;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].has_value()) listedAs[*keys[i]].push_back(i);
    }
    std::vector<std::vector<size_t>> includers(keys.size());
    for (const IncludedFile& file : included) {
      const auto it = listedAs.find(file.file);
      if (it == listedAs.end()) continue;
      for (size_t entry : it->second) {
        if (entry != file.root) includers[entry].push_back(file.root);
      }
    }
    std::vector<bool> left(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
      left[i] = !includers[i].empty();
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t i = 0; i < keys.size() && !changed; ++i) {
        if (!left[i]) continue;
        std::vector<char> reached(keys.size());
        std::vector<size_t> todo = includers[i];
        bool fromRead = false;
        while (!todo.empty() && !fromRead) {
          const size_t at = todo.back();
          todo.pop_back();
          if (reached[at]) continue;
          reached[at] = 1;
          fromRead = !left[at];
          todo.insert(todo.end(), includers[at].begin(), includers[at].end());
        }
        if (!fromRead) {
          left[i] = false;
          changed = true;
        }
      }
    }
    return left;
  };
  std::mt19937 random(41);
  for (int round = 0; round < 2000; ++round) {
    const size_t files = 1 + random() % 9;
    std::vector<std::optional<FileKey>> keys;
    for (size_t i = 0; i < files + random() % 3; ++i) {
      if (random() % 8 == 0) {
        keys.emplace_back(std::nullopt);
      } else {
        keys.emplace_back(FileKey{std::nullopt, "f" + std::to_string(random() % files)});
      }
    }
    std::vector<IncludedFile> included;
    for (size_t k = random() % (2 * files + 1); k-- > 0;) {
      included.push_back(
          {{std::nullopt, "f" + std::to_string(random() % files)}, random() % keys.size()});
    }
    EXPECT_EQ(readByIncluders(keys, included), rescan(keys, included)) << "round " << round;
  }
}

// One random program of a few modules in one folder: procedures, labels, globals and locals
// drawn from a few names, which modules declare and reference across each other, structures,
// aliases and types. `masm`: a header that several modules include (read once under --masm);
// otherwise one module includes it, so that the plain run reads it once too. The header is
// written by the first program of a collection and shared by the others. Returns whether the
// program includes it.
bool writeRandomProgram(std::mt19937& random, MemoryFileSystem& files, bool masm,
                        const std::string& folder = "p") {
  const std::vector<std::string> names = {"Alpha", "beta", "Gamma", "delta", "Eps", "zeta"};
  const auto name = [&] { return names[random() % names.size()]; };
  const auto line = [&](bool inProc) -> std::string {
    // Kinds 7 to 9 stand only inside a procedure.
    const size_t kind = random() % (inProc ? 13 : 10);
    switch (!inProc && kind >= 7 ? kind + 3 : kind) {
      case 0:
        return name() + " dd 0";
      case 1:
        return name() + " POINTZ <>";
      case 2:
        return name() + " equ DWORD";
      case 3:
        return "  mov eax, " + name();
      case 4:
        return name() + " TYPEDEF BYTE";
      case 5:
        return "  call " + name();
      case 6:
        // A global where some program's alias or type makes word 2 a datatype.
        return name() + " " + name() + " 0";
      case 7:
        return name() + ":";
      case 8:
        return "  LOCAL " + name() + ":DWORD, " + name() + ":" + name();
      case 9:
        return "  lea eax, " + name() + " ; " + name();
      case 10:
        return "@@:";
      case 11:
        return "  jmp @F";
      default:
        return "  jmp @B";
    }
  };
  if (!files.identify("defs.inc").has_value()) {
    // Lines of the shared names; globals of names only the header has, whose word 2 each
    // program's aliases and types answer for; a label and a local, which stand on where the
    // program left pass 3 (the local takes the procedure current before the header); and a
    // procedure, which closes them.
    std::string header = "POINTZ STRUCT\n  x dd ?\nPOINTZ ENDS\n";
    for (size_t l = 2 + random() % 5; l > 0; --l)
      header += line(false) + "\n";
    for (size_t l = 1 + random() % 3; l > 0; --l)
      header += "hdr" + std::to_string(l) + " " + name() + " 0\n";
    const bool label = random() % 2 == 0;
    if (label) header += "hdrLabel:\n  LOCAL hdrLocal:DWORD\n";
    if (label || random() % 2 == 0) {
      const std::string proc = name();
      header += proc + " proc\n";
      for (size_t l = random() % 4; l > 0; --l)
        header += line(true) + "\n";
      header += proc + " endp\n";
    }
    files.add("defs.inc", header);
  }
  bool includes = false;
  const size_t modules = 1 + random() % 3;
  std::string list;
  for (size_t m = 0; m < modules; ++m) {
    std::string text;
    if (masm ? random() % 2 == 0 : m == 0) {
      text += "include defs.inc\n";
      includes = true;
    }
    for (size_t l = random() % 6; l > 0; --l)
      text += line(false) + "\n";
    for (size_t p = random() % 3; p > 0; --p) {
      const std::string proc = name();
      text += proc + " proc\n";
      for (size_t l = random() % 6; l > 0; --l)
        text += line(true) + "\n";
      text += proc + " endp\n";
    }
    const std::string file = folder + "/m" + std::to_string(m) + ".asm";
    files.add(file, text);
    list += file + "\n";
  }
  files.add(folder + ".lst", list);
  return includes;
}

TEST(Each, OneProgramReportsWhatAPlainRunOfItDoes) {
  std::mt19937 random(28);
  int differing = 0;
  for (int round = 0; round < 300; ++round) {
    MemoryFileSystem files;
    const bool masm = round % 2 == 1;
    writeRandomProgram(random, files, masm);
    std::vector<std::string> args = {"--quiet", "@p.lst"};
    if (masm) args.push_back("--masm");
    const RunResult plain = runInMemory(files, args);
    for (const char* each : {"--each", "--each=list", "--each=file"}) {
      std::vector<std::string> split = args;
      split.emplace_back(each);
      const RunResult run = runInMemory(files, split);
      // Each file a program splits the modules: only the folder and the list keep them one.
      if (std::string_view(each) == "--each=file") {
        differing += run.output != plain.output ? 1 : 0;
        continue;
      }
      ASSERT_EQ(run.output, plain.output) << "round " << round << " " << each;
      ASSERT_EQ(run.status, plain.status) << "round " << round << " " << each;
    }
  }
  // The rounds reach what splitting changes.
  EXPECT_GT(differing, 10);
}

// Within a program, a header that every module includes is read once a pass and its other
// readings repeated, as in any run; across programs, passes 1, 3 and 4 read it once for all.
// Under --masm too, where the header is read once a program, passes 3 and 4 read it in the
// first program alone: the programs' datatypes answer its lines alike.
TEST(Each, AHeaderEveryModuleIncludesIsReadOnceAPassInEachProgram) {
  MemoryFileSystem files;
  std::string header;
  for (int i = 0; i < 50; ++i)
    header += "CONST_" + std::to_string(i) + " equ " + std::to_string(i) + "\n";
  files.add("inc/h.inc", header + "Shared dd 0\n");
  std::string list;
  for (const char* program : {"a", "b"}) {
    for (int m = 0; m < 3; ++m) {
      const std::string name = std::string(program) + "/m" + std::to_string(m) + ".asm";
      files.add(name, "include inc/h.inc\nP" + std::to_string(m) + " proc\n  mov eax, CONST_1\n" +
                          "  ret\nP" + std::to_string(m) + " endp\n");
      list += name + "\n";
    }
  }
  files.add("all.lst", list);
  const RunResult run = runInMemory(files, {"--quiet", "--each", "@all.lst"});
  // Of the header's three readings in each program, two are repeats, in passes 1, 3 and 4.
  // Pass 1 of a program reads no file at all: the pass that finds the includes of the whole
  // list read the header and every module, and each program does what those readings noted
  // (the header's first reading and the three modules a program).
  EXPECT_EQ(run.stats.passOneRepeats, 4);
  EXPECT_EQ(run.stats.passOneShared, 8);
  // Pass 2 goes over its alias lines in the first program alone: the second adds what they
  // made there, and the later readings of a program make nothing new.
  EXPECT_EQ(run.stats.passTwoShared, 1);
  // Pass 3 reads it in the first program alone: its other five readings start where that one
  // started, and make the records it made.
  EXPECT_EQ(run.stats.passThreeShared, 5);
  EXPECT_EQ(run.stats.passThreeRepeats, 0);
  // Pass 4 reads it in the first program alone: its other five readings are counted from
  // the lines that reading kept, for the names of their program.
  EXPECT_EQ(run.stats.passFourShared, 5);
  EXPECT_EQ(run.stats.passFourRepeats, 0);
  EXPECT_TRUE(run.stats.passTwoReplayed);
  const RunResult masm = runInMemory(files, {"--quiet", "--masm", "--each", "@all.lst"});
  EXPECT_EQ(masm.stats.passTwoShared, 1);
  EXPECT_EQ(masm.stats.passThreeShared, 1);
  EXPECT_EQ(masm.stats.passFourShared, 1);
  // As reading every file in every pass reports.
  const RunResult read = runInMemory(files, {"--quiet", "--masm", "--each", "@all.lst"},
                                     MatchingOptions{.testEveryRecord = true});
  EXPECT_EQ(read.stats.passFourShared, 0);
  EXPECT_EQ(masm.output, read.output);
  // Read as one program, the header's six readings hold five repeats.
  const RunResult flat = runInMemory(files, {"--quiet", "@all.lst"});
  EXPECT_EQ(flat.stats.passOneRepeats, 5);
}

// The report lines of a run, sorted, and its status.
std::pair<std::vector<std::string>, int64_t> itemsOf(const RunResult& run) {
  std::vector<std::string> items;
  size_t at = 0;
  while ((at = run.output.find("\n FILE: ", at)) != std::string::npos) {
    const size_t end = run.output.find('\n', at + 1);
    items.push_back(run.output.substr(at + 1, end - at - 1));
    at = end;
  }
  std::sort(items.begin(), items.end());
  return {items, run.status};
}

// What --each must report of the programs of `lists`, run one by one with `args`: an item of a
// program's own file when that program's run reports it; one of the shared header `header`,
// when all `headerReaders` programs that include it report it. Counts both kinds of items.
std::vector<std::string> agreedItems(MemoryFileSystem& files, const std::vector<std::string>& args,
                                     const std::vector<std::string>& lists,
                                     const std::string& header, int headerReaders, size_t& ownItems,
                                     size_t& headerItems) {
  // Each item with the number of programs that report it.
  std::map<std::string, int> reported;
  for (const std::string& list : lists) {
    std::vector<std::string> one = args;
    one.push_back(list);
    const std::vector<std::string> items = itemsOf(runInMemory(files, one)).first;
    for (const std::string& item : std::set<std::string>(items.begin(), items.end()))
      ++reported[item];
  }
  std::vector<std::string> expected;
  for (const auto& [item, programs] : reported) {
    const bool shared = item.find("FILE: " + header + " ") != std::string::npos;
    if (!shared || programs == headerReaders) expected.push_back(item);
    if (shared && programs == headerReaders) ++headerItems;
    ownItems += shared ? 0 : 1;
  }
  return expected;
}

// Under --masm a header line counts what it names unless it declares it, and whether it
// declares a global asks the program's datatypes: a program whose TYPEDEF makes a header line a
// declaration reads the header itself, and a later program whose datatypes answer as those of
// the first reading did counts from the lines that reading kept.
TEST(Each, AProgramsTypedefChangesHowASharedHeaderIsCounted) {
  MemoryFileSystem files;
  // A name is referenced where it is written as it is and stands as a word in any case: the
  // last line references c's count, which a's program does not have, so c counts it anew.
  files.add("inc/h.inc", "hMain HWND 0\n@@:\n  jmp @B\n  mov eax, COUNT + counts\n");
  // In b, 'hMain HWND 0' declares the header's own hMain, and b's goes unreferenced; in a and
  // c the line references theirs.
  files.add("a/m.asm", "include inc/h.inc\nhMain dd 0\n");
  files.add("b/m.asm", "include inc/h.inc\nHWND TYPEDEF DWORD\nhMain dd 0\n");
  files.add("c/m.asm", "include inc/h.inc\nhMain dd 0\nx dd 0\ncount dd 0\n");
  const std::vector<std::string> expected = {" FILE: b/m.asm LINE: 3 VAR (global): hMain.",
                                             " FILE: c/m.asm LINE: 3 VAR (global): x."};
  struct Case {
    std::string list;
    int64_t shared;  // readings of pass 4 counted from kept lines
  };
  const Case cases[] = {
      {"a/m.asm\nb/m.asm\nc/m.asm\n", 1},  // a keeps the lines, b reads, c counts from a's
      {"b/m.asm\na/m.asm\nc/m.asm\n", 0},  // b keeps them, a and c read
  };
  for (const Case& c : cases) {
    files.add("all.lst", c.list);
    const RunResult run = runInMemory(files, {"--quiet", "--masm", "--each", "@all.lst"});
    EXPECT_EQ(itemsOf(run).first, expected) << c.list;
    EXPECT_EQ(run.stats.passFourShared, c.shared) << c.list;
  }
}

// A collection of programs that share a header and draw on the same names: --each reports
// what the programs run one by one agree on. An item of a program's own file is reported when
// that program's run reports it; one of the shared header, when every program that includes
// the header reports it.
TEST(Each, ACollectionReportsWhatItsProgramsRunOneByOneAgreeOn) {
  std::mt19937 random(2828);
  size_t ownItems = 0;
  size_t headerItems = 0;
  int64_t shared = 0;
  int64_t readAgain = 0;
  for (int round = 0; round < 100; ++round) {
    MemoryFileSystem files;
    const bool masm = round % 2 == 1;
    const int count = 2 + static_cast<int>(random() % 3);
    std::vector<std::string> lists;
    int headerReaders = 0;
    for (int p = 0; p < count; ++p) {
      const std::string folder = "prog" + std::to_string(p);
      headerReaders += writeRandomProgram(random, files, masm, folder) ? 1 : 0;
      lists.push_back("@" + folder + ".lst");
    }
    std::vector<std::string> args = {"--quiet"};
    if (masm) args.emplace_back("--masm");
    const std::vector<std::string> expected =
        agreedItems(files, args, lists, "defs.inc", headerReaders, ownItems, headerItems);
    std::vector<std::string> each = args;
    each.emplace_back("--each");
    each.insert(each.end(), lists.begin(), lists.end());
    const RunResult run = runInMemory(files, each);
    const auto [items, status] = itemsOf(run);
    std::vector<std::string> distinct(items.begin(), items.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_EQ(distinct, expected) << "round " << round;
    if (headerReaders > 1) {
      shared += run.stats.passThreeShared;
      readAgain += headerReaders - 1 - run.stats.passThreeShared;
    }
  }
  // The rounds reach items of both kinds, and later programs that repeat pass 3 of the
  // header as well as ones whose datatypes or standing make them read it.
  EXPECT_GT(ownItems, 100U);
  EXPECT_GT(headerItems, 5U);
  EXPECT_GT(shared, 30);
  EXPECT_GT(readAgain, 10);
}

// A header line declares a global when its word 2 is a datatype, and makes an alias when its
// target is one: the programs' own aliases and types decide that. A program whose datatypes
// answer otherwise than those of the program that first read the header goes over its alias
// lines and reads it itself, and declares what it declares; one that answers alike repeats
// those readings.
TEST(Each, AProgramWhoseDatatypesAnswerOtherwiseReadsASharedHeaderItself) {
  for (const char* type : {"HWND equ <DWORD>", "HWND TYPEDEF DWORD"}) {
    const bool masm = std::string_view(type).find("TYPEDEF") != std::string_view::npos;
    MemoryFileSystem files;
    files.add("inc/h.inc", "LPARAM2 equ <HWND>\nhMain HWND 0\nhOther LPARAM2 0\nShared dd 0\n");
    // a and c declare hMain and hOther in the header, b does not: they are no items of b,
    // which keeps them out of the report, and Shared is one of all three.
    for (const char* program : {"a", "b", "c"}) {
      const bool typed = std::string_view(program) != "b";
      files.add(std::string(program) + "/m.asm", std::string("include inc/h.inc\n") +
                                                     (typed ? std::string(type) + "\n" : "") +
                                                     "Main proc\n  ret\nMain endp\n");
      files.add(std::string(program) + ".lst", std::string(program) + "/m.asm\n");
    }
    std::vector<std::string> args = {"--quiet"};
    if (masm) args.emplace_back("--masm");
    size_t ownItems = 0;
    size_t headerItems = 0;
    const std::vector<std::string> lists = {"@a.lst", "@b.lst", "@c.lst"};
    const std::vector<std::string> expected =
        agreedItems(files, args, lists, "inc/h.inc", 3, ownItems, headerItems);
    std::vector<std::string> each = args;
    each.emplace_back("--each");
    each.insert(each.end(), lists.begin(), lists.end());
    const RunResult run = runInMemory(files, each);
    EXPECT_EQ(itemsOf(run).first, expected) << type;
    EXPECT_EQ(headerItems, 1U) << type;
    EXPECT_EQ(run.output.find("hMain"), std::string::npos) << type;
    EXPECT_EQ(run.output.find("hOther"), std::string::npos) << type;
    // b read it, and c repeated a's readings.
    EXPECT_EQ(run.stats.passTwoShared, 1) << type;
    EXPECT_EQ(run.stats.passThreeShared, 1) << type;
  }
}

}  // namespace
}  // namespace deadsym
