// Microbenchmarks of the per-line text operations and of the name index scan.
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/reference_index.h"
#include "analysis/state.h"
#include "benchmark/benchmark.h"
#include "driver/read_source.h"
#include "driver/run.h"
#include "text/clean.h"
#include "text/datatypes.h"
#include "text/file_system.h"
#include "text/line_reader.h"
#include "text/match.h"
#include "text/name_pool.h"
#include "text/platform.h"

namespace deadsym {
namespace {

// A record of the name alone, as the tables are built from.
Symbol named(std::string_view name) {
  Symbol symbol;
  symbol.name = name;
  return symbol;
}

const std::string kLine = "    mov     ecx, [lpBufferIndex_1234+4]      ; load the next entry\r\n";

void BM_CleanView(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(cleanView(kLine));
}
BENCHMARK(BM_CleanView);

void BM_CleanLine(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    line.assign(kLine);
    benchmark::DoNotOptimize(cleanLine(line));
  }
}
BENCHMARK(BM_CleanLine);

void BM_TakeThreeWords(benchmark::State& state) {
  for (auto _ : state) {
    std::string_view rest = kLine;
    benchmark::DoNotOptimize(takeWord(rest));
    benchmark::DoNotOptimize(takeWord(rest));
    benchmark::DoNotOptimize(takeWord(rest));
  }
}
BENCHMARK(BM_TakeThreeWords);

void BM_TakeThreeCleanWords(benchmark::State& state) {
  const std::string_view line = cleanView(kLine);
  for (auto _ : state) {
    std::string_view rest = line;
    benchmark::DoNotOptimize(takeCleanWord(rest));
    benchmark::DoNotOptimize(takeCleanWord(rest));
    benchmark::DoNotOptimize(takeCleanWord(rest));
  }
}
BENCHMARK(BM_TakeThreeCleanWords);

// Every line of every pass is tested for ENDS and ENDP.
void BM_FindEndWords(benchmark::State& state) {
  const std::string_view line = cleanView(kLine);
  for (auto _ : state)
    benchmark::DoNotOptimize(findEndWords(line));
}
BENCHMARK(BM_FindEndWords);

// Reading a file of CR LF lines, some 40 bytes each, from memory: the cost per line of the
// reader itself, without the disk.
void BM_ReadLines(benchmark::State& state) {
  std::string text;
  while (text.size() < 1000000)
    text += "wListCount_93                  db \"Text\", 0\r\n";
  MemoryFileSystem files;
  files.add("f.asm", text);
  LineReader reader(files);
  int64_t lines = 0;
  for (auto _ : state) {
    reader.open("f.asm");
    std::string_view line;
    while (reader.read(kSourceReadLimit, &line))
      ++lines;
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLines);

void BM_ContainsWord(benchmark::State& state) {
  const std::string_view line = cleanView(kLine);
  for (auto _ : state)
    benchmark::DoNotOptimize(containsWord(line, "lpBufferIndex_1234"));
}
BENCHMARK(BM_ContainsWord);

// One line scanned through an index of state.range(0) names.
void BM_IndexScan(benchmark::State& state) {
  std::mt19937 random(1);
  NamePool names;
  SymbolList list;
  for (int i = 0; i < state.range(0); ++i)
    list.push_back(named(names.keep("lpBufferIndex_" + std::to_string(random() % 1000000))));
  list[0].name = "lpBufferIndex_1234";
  ReferenceIndex index;
  index.update(list);
  const std::string_view line = cleanView(kLine);
  for (auto _ : state) {
    int found = 0;
    index.forEachReference(line, list, false, [&](const Symbol&) { ++found; });
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_IndexScan)->Arg(100)->Arg(10000)->Arg(100000);

// Pass 3 asks about the second word of nearly every line; most are no datatype.
void BM_IsDatatype(benchmark::State& state) {
  DatatypeTable table;
  for (int i = 0; i < 2000; ++i)
    table.append("STRUCT_" + std::to_string(i));
  for (auto _ : state) {
    benchmark::DoNotOptimize(isDatatype(table, "eax,"));
    benchmark::DoNotOptimize(isDatatype(table, "STRUCT_1234"));
  }
}
BENCHMARK(BM_IsDatatype);

// Pass 4 indexes every global at once: 100,000 names in one segment.
void BM_BuildIndex(benchmark::State& state) {
  std::mt19937 random(1);
  NamePool names;
  SymbolList list;
  for (int i = 0; i < 100000; ++i)
    list.push_back(named(names.keep("lpBufferIndex_" + std::to_string(random() % 1000000))));
  for (auto _ : state) {
    ReferenceIndex index;
    index.update(list);
    benchmark::DoNotOptimize(index.segmentCount());
  }
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// Reads f.asm of `files` once, as the pass `analysis` stands in. Returns the lines read.
int64_t readPassOnce(AnalysisState& analysis, MemoryFileSystem& files) {
  analysis.at.lineNumber = 0;
  LineReader reader(files);
  reader.open("f.asm");
  readSourceFile(analysis, reader);
  return analysis.at.lineNumber;
}

// Lines and bytes a second, for benchmarks that read a text of `size` bytes each iteration.
void reportLines(benchmark::State& state, int64_t lines, size_t size) {
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Times pass `pass` over `text` as f.asm, read from memory with a fresh state each time (as
// --masm reads with `masm`).
void timePass(benchmark::State& state, const std::string& text, int pass, bool masm) {
  MemoryFileSystem files;
  files.add("f.asm", text);
  Output out;  // prints nothing
  int64_t linesRead = 0;
  for (auto _ : state) {
    AnalysisState analysis(out, files);
    analysis.at.pass = pass;
    analysis.settings.masm.names = masm;
    linesRead += readPassOnce(analysis, files);
  }
  reportLines(state, linesRead, text.size());
}

// One pass over a file of typical lines, from memory: the work every line of every pass
// costs (reading, cleaning, the ENDS and ENDP test, splitting words, the dispatch), for passes
// 1 to 3; pass 4 adds the lookups of BM_IndexScan. The second argument reads as --masm does
// (pass 4 then also looks for '@F' and '@B'; with no records, that is all it does).
void BM_Pass(benchmark::State& state) {
  std::string text;
  std::mt19937 random(5);
  const char* const lines[] = {"    mov     eax, [ebx+4]\r\n",
                               "    invoke  MessageBoxA, 0, addr szText, 0, 0\r\n",
                               "    push    esi                ; keep it\r\n",
                               "@@:\r\n",
                               "    call    ReadItem_12\r\n",
                               "wListCount_93                  db \"Text\", 0\r\n",
                               "; a comment line\r\n",
                               "\r\n"};
  while (text.size() < 1000000)
    text += lines[random() % 8];
  timePass(state, text, static_cast<int>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_Pass)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({3, 1})->Args({4, 1})->Unit(
    benchmark::kMillisecond);

// Names as large projects write them: globals such as 'lpBufferCount_93' and procedures such
// as 'ReadText_12'.
const char* const kNameParts[] = {"Buffer", "Index", "Count", "Handle", "Text", "WndMain", "Rect"};
const char* const kNamePrefixes[] = {"lp", "dw", "sz", "rc", "h", "cb", "pt"};
std::string localStem(int k) {
  return std::string(kNamePrefixes[k % 7]) + kNameParts[k / 7 % 7] + kNameParts[k / 49 % 7];
}
std::string globalName(int k) {
  return localStem(k) + "_" + std::to_string(k);
}
std::string procName(int k) {
  return "Read" + std::string(kNameParts[k % 7]) + "_" + std::to_string(k);
}

// About `size` bytes of code lines, most of which reference one of `globals` globals or
// `procs` procedures, and some none.
std::string referencingText(size_t size, int globals, int procs, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    const int k = static_cast<int>(random() % static_cast<unsigned>(globals));
    switch (random() % 6) {
      case 0:
        text += globalName(k) + "                 DWORD 0\r\n";
        break;
      case 1:
        text += "    mov     eax, " + globalName(k) + "\r\n";
        break;
      case 2:
        text += "    call    " + procName(k % procs) + "\r\n";
        break;
      case 3:
        text += "    lea     esi, [" + globalName(k) + "+4]   ; the next one\r\n";
        break;
      case 4:
        text += "    push    ebx\r\n";
        break;
      default:
        text += "    invoke  SendMessageA, hWnd, WM_SETTEXT, 0, addr szText\r\n";
        break;
    }
  }
  return text;
}

// Pass 4 over a module of typical lines, from memory, with the tables of a large project:
// 100,000 globals and 20,000 procedures and labels, names as such projects write them. Most
// lines reference one name or none; this is what each line of pass 4 costs.
void BM_PassFour(benchmark::State& state) {
  MemoryFileSystem files;
  Output out;  // prints nothing
  AnalysisState analysis(out, files);
  analysis.at.pass = 4;
  for (int k = 0; k < 100000; ++k)
    analysis.found.globalVars.push_back(named(analysis.names.keep(globalName(k))));
  for (int k = 0; k < 20000; ++k)
    analysis.found.procsAndLabels.push_back(named(analysis.names.keep(procName(k))));
  const std::string text = referencingText(1000000, 100000, 20000, 7);
  files.add("f.asm", text);
  int64_t linesRead = 0;
  for (auto _ : state)
    linesRead += readPassOnce(analysis, files);
  reportLines(state, linesRead, text.size());
}
BENCHMARK(BM_PassFour)->Unit(benchmark::kMillisecond);

// Pass 3 over a procedure whose end is never seen ('SendString endp' is no end): it declares
// three locals every 25 lines, 6,000 times over, and every line is looked up in all the locals
// declared before it. What each line of a project that never closes its procedures costs.
// With argument 1 the first local of each LOCAL line is 'hDC', as procedures declare the same
// names again and again.
void BM_PassThreeOpenLocals(benchmark::State& state) {
  std::string text = "SendString proc\r\n";
  for (int k = 0; k < 6000; ++k) {
    const std::string n = std::to_string(k);
    const std::string local = localStem(k);
    const std::string first = state.range(0) != 0 ? "hDC" : local + "_" + n + "0";
    text += "    LOCAL " + first + ":DWORD, " + local + "_" + n + "1:RECT,\r\n          " + local +
            "_" + n + "2[64]:BYTE\r\n";
    for (int line = 0; line < 8; ++line) {
      text += "    mov     " +
              (line % 3 == 0 ? first : local + "_" + n + std::to_string(line % 3)) + ", eax\r\n";
      text += "    lea     esi, gValue_" + std::to_string(k * 8 + line) + "\r\n";
      text += "    add     ecx, [ebx+4]\r\n";
    }
  }
  timePass(state, text, 3, false);
}
BENCHMARK(BM_PassThreeOpenLocals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs deadsym with the command line `args` once an iteration, printing nothing.
void runEachIteration(benchmark::State& state, const std::vector<std::string>& args,
                      const RunOptions& options) {
  std::vector<const char*> argv;
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  for (auto _ : state) {
    Output out;  // prints nothing
    benchmark::DoNotOptimize(runDeadsym(static_cast<int>(argv.size()), argv.data(), out, options));
  }
}

// A whole run, from memory, over eight modules that each include one shared file, as
// projects include windows.inc: reading every file in every pass (argument 1) against acting
// on what pass 1 noted in pass 2 and repeating the first reading of the include in passes 1,
// 3 and 4 for the seven others (argument 0).
void BM_RunSharedInclude(benchmark::State& state) {
  std::string shared;
  for (int k = 0; k < 4000; ++k) {
    const std::string n = std::to_string(k);
    shared += "WM_ITEM_" + n + "    EQU " + n + "\r\n";
    if (k % 4 == 0) shared += "gShared_" + n + "    DWORD 0\r\n";
    if (k % 8 == 0)
      shared += "Helper_" + n + " PROC\r\n    mov eax, WM_ITEM_" + n + "\r\n    ret\r\nHelper_" +
                n + " ENDP\r\n";
  }
  MemoryFileSystem files;
  files.add("shared.inc", shared);
  std::vector<std::string> args{"deadsym"};
  for (int m = 0; m < 8; ++m) {
    const std::string name = "mod" + std::to_string(m) + ".asm";
    std::string text = "include shared.inc\r\n";
    for (int k = 0; k < 500; ++k)
      text += "    call    Helper_" + std::to_string((k * 8 + m) % 4000 / 8 * 8) +
              "\r\n    mov     eax, gShared_" + std::to_string(k * 4) + "\r\n";
    files.add(name, text);
    args.push_back(name);
  }
  RunOptions options;
  options.files = &files;
  options.readEveryPass = state.range(0) != 0;
  runEachIteration(state, args, options);
}
BENCHMARK(BM_RunSharedInclude)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A whole run, from memory, over a project shaped like the medium benchmark corpus: four
// modules of code lines that reference the 24,000 globals and 6,000 procedures declared in the
// one include they share. Argument 0 reads on one thread; argument 1 lets passes 1, 3 and 4
// use two threads, however few the lines.
void BM_RunSharedTables(benchmark::State& state) {
  std::string shared;
  for (int k = 0; k < 24000; ++k) {
    shared += globalName(k) + "    DWORD 0\r\n";
    if (k % 4 == 0)
      shared += procName(k / 4) + " PROC\r\n    ret\r\n" + procName(k / 4) + " ENDP\r\n";
  }
  MemoryFileSystem files;
  files.add("shared.inc", shared);
  std::vector<std::string> args{"deadsym"};
  for (int m = 0; m < 4; ++m) {
    const std::string name = "mod" + std::to_string(m) + ".asm";
    files.add(name, "include shared.inc\r\n" +
                        referencingText(200000, 24000, 6000, static_cast<unsigned>(m)));
    args.push_back(name);
  }
  RunOptions options;
  options.files = &files;
  if (state.range(0) != 0) options.twoThreadLines = 0;
  runEachIteration(state, args, options);
}
BENCHMARK(BM_RunSharedTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a run pays to touch new memory first, as its records and tables grow: 32 MiB fresh
// from the system, one byte written in every 4 KiB page. Argument 0 takes the pages as they
// come; argument 1 asks for large pages first, as the heap of a run is set up to.
void BM_FirstTouch(benchmark::State& state) {
  constexpr size_t kSize = size_t{32} << 20;
  for (auto _ : state) {
    // A block this large is mapped afresh for each request and given back when freed.
    char* const block = static_cast<char*>(std::malloc(kSize));
    if (block == nullptr) {
      state.SkipWithError("no memory");
      break;
    }
    if (state.range(0) != 0) adviseLargePages(block, kSize);
    for (size_t at = 0; at < kSize; at += 4096)
      block[at] = 1;
    benchmark::DoNotOptimize(block[kSize / 2]);
    std::free(block);
  }
}
BENCHMARK(BM_FirstTouch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace deadsym

BENCHMARK_MAIN();
