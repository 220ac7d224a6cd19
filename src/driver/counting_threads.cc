#include "driver/counting_threads.h"

#include <algorithm>
#include <exception>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "analysis/masm_reading.h"
#include "analysis/references.h"
#include "driver/heap.h"
#include "driver/helper_state.h"
#include "driver/read_source.h"
#include "driver/repeated_readings.h"
#include "driver/two_threads.h"
#include "text/clean.h"
#include "text/line_reader.h"

namespace deadsym {
namespace {

// The files one thread reads, and where it counts.
struct Share {
  ReferenceCounter* counter;
  std::vector<size_t> entries;  // places in the entries given to countOnTwoThreads, in order
  RepeatedReadings repeated;
  int64_t repeats = 0;  // readings repeated
};

void countFile(ReferenceCounter& counter, const AnalysisState& state, AnalysisState& box,
               LineReader& reader) {
  const bool masm = box.settings.masm.names;
  readPassFourLines(
      reader, masm ? &box.at.masmFile : nullptr, state.datatypes, nullptr, box.at.lineNumber,
      [&](std::string_view line, std::string_view counted, std::string_view word2) {
        countLineRefs(counter, state.found.globalVars, state.found.procsAndLabels, counted, word2);
        if (masm) countAnonymousLabelRefs(box, line);
        return true;
      });
}

// Runs on either thread. Reads nothing of `state` but the lists, which no thread changes; under
// --masm it raises the counts of the anonymous labels of its own files.
void countShare(const AnalysisState& state, const std::vector<CountedEntry>& entries, Share& share,
                std::vector<char>& opened) {
  Output nowhere;
  // What --masm keeps of the file being read (COMMENT blocks, macro bodies, the anonymous
  // labels passed), in a state of the thread's own: the functions that keep it take a whole
  // state.
  const std::unique_ptr<AnalysisState> box = helperState(state, 4, nowhere);
  LineReader reader(state.files);
  for (size_t k : share.entries) {
    if (!reader.open(std::string(entries[k].name))) continue;
    opened[k] = 1;  // each thread writes the places of its own entries alone
    RepeatedReading* taping = nullptr;
    if (repeatCountingReading(*share.counter, reader.version(), share.repeated, taping)) {
      ++share.repeats;
    } else {
      box->at.currentEntry = entries[k].entry;
      box->at.lineNumber = 0;
      box->at.masmFile = MasmFileState();
      countFile(*share.counter, state, *box, reader);
      endCountingTape(*share.counter, taping);
    }
    reader.close();
  }
}

// Shares the entries out between the two threads. Every reading of one file goes to the same
// share, so that later readings repeat the first as they do on one thread. The largest files
// go first, each to the share with fewer lines so far: an include as large as all the modules
// together would otherwise land on top of half of them. An entry whose identity is not known
// stays on this thread.
void shareOut(const AnalysisState& state, const std::vector<CountedEntry>& entries,
              Share (&shares)[2]) {
  struct File {
    size_t lines;
    size_t firstEntry;  // in `entries`, which keeps the order of files of equal length fixed
    FileIdentity identity;
  };
  std::map<FileIdentity, int> shareOf;
  std::vector<File> files;
  for (size_t k = 0; k < entries.size(); ++k) {
    const SourceFile& entry = state.sourceFiles[entries[k].entry];
    if (!entry.identity().has_value() || !shareOf.emplace(*entry.identity(), 0).second) continue;
    files.push_back({static_cast<size_t>(state.hooks.readingNotes.lines(entries[k].entry)), k,
                     *entry.identity()});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
    return a.lines != b.lines ? a.lines > b.lines : a.firstEntry < b.firstEntry;
  });
  size_t lines[2] = {0, 0};
  for (const File& file : files) {
    const int share = lines[1] < lines[0] ? 1 : 0;
    shareOf[file.identity] = share;
    lines[share] += file.lines;
  }
  std::vector<size_t> listEntries[2];
  for (size_t k = 0; k < entries.size(); ++k) {
    const size_t i = entries[k].entry;
    const SourceFile& entry = state.sourceFiles[i];
    const int share = entry.identity().has_value() ? shareOf[*entry.identity()] : 0;
    shares[share].entries.push_back(k);
    listEntries[share].push_back(i);
  }
  // Under --masm each file is read once a pass, and the anonymous labels are noted by entry:
  // no reading is repeated.
  if (!state.settings.masm.names) {
    for (int share = 0; share < 2; ++share)
      shares[share].repeated = filesNamedMoreThanOnce(state.sourceFiles, listEntries[share]);
  }
}

}  // namespace

bool worthTwoThreads(const AnalysisState& state, size_t leastLines) {
  return !state.settings.verbose && state.references.countsByName(state.found.globalVars) &&
         state.references.countsByName(state.found.procsAndLabels) &&
         twoThreadsPay(state, leastLines);
}

std::vector<char> countOnTwoThreads(AnalysisState& state, const std::vector<CountedEntry>& entries,
                                    int64_t& repeats) {
  std::vector<char> opened(entries.size(), 0);
  Share shares[2] = {{&state.references, {}, {}, 0}, {nullptr, {}, {}, 0}};
  std::unique_ptr<ReferenceCounter> helperCounter;
  // The second thread is started first, and waits until its share is ready: a new thread may
  // take a few milliseconds to get a core of its own, which pass while this one builds the
  // tables.
  std::latch ready(1);
  std::exception_ptr failure;
  std::thread helper;
  try {
    helper = std::thread([&] {
      prepareThreadHeap();
      ready.wait();
      if (helperCounter == nullptr) return;  // this thread failed to make the share ready
      try {
        countShare(state, entries, shares[1], opened);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // No second thread to be had: this one counts both shares.
  }
  try {
    shareOut(state, entries, shares);
    // The tables of 100,000 globals take as long to build as tens of thousands of lines take
    // to count: they are built once, here, and both threads look lines up in them.
    state.references.index(state.found.globalVars, state.found.procsAndLabels);
    helperCounter = ReferenceCounter::alongside(state.references);
    shares[1].counter = helperCounter.get();
  } catch (...) {
    helperCounter.reset();
    ready.count_down();
    if (helper.joinable()) helper.join();
    throw;
  }
  ready.count_down();
  countShare(state, entries, shares[0], opened);
  if (helper.joinable()) {
    helper.join();
  } else {
    countShare(state, entries, shares[1], opened);
  }
  if (failure) std::rethrow_exception(failure);
  helperCounter->settle(state.found.globalVars, state.found.procsAndLabels);
  repeats += shares[0].repeats + shares[1].repeats;
  return opened;
}

}  // namespace deadsym
