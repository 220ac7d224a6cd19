/*
 * Finds the files named by more than one readable, unskipped entry, each with its count of
 * readings left. Passes 3 and 4 then ask, for each reading, whether an earlier tape of the same
 * unchanged file can be replayed into the records and counts. If not, they tape this reading for
 * later ones and end it with the matching end function. Both passes share one helper; pass 4
 * passes no declaring state.
 */
#include "driver/repeated_readings.h"

namespace deadsym {

RepeatedReadings filesNamedMoreThanOnce(const SourceFileList& list,
                                        std::span<const size_t> entries) {
  std::map<FileIdentity, int> readings;
  for (size_t i : entries) {
    const SourceFile& entry = list[i];
    // Skipped or unreadable entries are never read, so they add no reading.
    if (entry.identity().has_value() && !entry.skip && !entry.unreadable)
      ++readings[*entry.identity()];
  }
  RepeatedReadings repeated;
  for (const auto& [identity, count] : readings) {
    // For example, three entries naming one include give left = 3: the first reading tapes, and
    // the second and third may replay it.
    if (count > 1) repeated[identity].left = count;
  }
  return repeated;
}

namespace {

// Pass 3 repeats and tapes the records of `declaring` besides the counts; pass 4 has none.
bool repeatReading(AnalysisState* declaring, ReferenceCounter& counter,
                   const std::optional<FileVersion>& version, RepeatedReadings& repeated,
                   RepeatedReading*& taping) {
  taping = nullptr;
  const auto it = version.has_value() ? repeated.find(version->identity) : repeated.end();
  if (it == repeated.end()) return false;
  RepeatedReading& reading = it->second;
  // Decremented before the match test, so every reading, replayed or not, uses up one.
  const int left = --reading.left;
  if (reading.version == version &&
      (declaring == nullptr || reading.declarations.fits(*declaring))) {
    if (declaring != nullptr) reading.declarations.repeat(*declaring);
    counter.repeat(reading.references);
    // The last reading erases the entry: no later reading needs its tapes.
    if (left <= 0) repeated.erase(it);
    return true;
  }
  if (left <= 0) {
    repeated.erase(it);
    return false;
  }
  // Retaping keeps the remaining count; it happens only when a reading is left to use the tape.
  reading = RepeatedReading{version, {}, {}, left};
  taping = &reading;
  if (declaring != nullptr) reading.declarations.begin(*declaring);
  if (declaring == nullptr || reading.declarations.countsLocals()) {
    counter.record(&reading.references);
  }
  return false;
}

void endTaping(AnalysisState* declaring, ReferenceCounter& counter, RepeatedReading* taping) {
  if (taping == nullptr) return;
  // A reset version never equals a later reading's version, so that tape is never replayed.
  if (declaring != nullptr && !taping->declarations.end(*declaring)) taping->version.reset();
  if (taping->references.full()) taping->version.reset();
  counter.record(nullptr);
}

}  // namespace

bool repeatDeclaringReading(AnalysisState& state, const std::optional<FileVersion>& version,
                            RepeatedReadings& repeated, RepeatedReading*& taping) {
  return repeatReading(&state, state.references, version, repeated, taping);
}

bool repeatCountingReading(ReferenceCounter& counter, const std::optional<FileVersion>& version,
                           RepeatedReadings& repeated, RepeatedReading*& taping) {
  return repeatReading(nullptr, counter, version, repeated, taping);
}

void endDeclaringTape(AnalysisState& state, RepeatedReading* taping) {
  endTaping(&state, state.references, taping);
}

void endCountingTape(ReferenceCounter& counter, RepeatedReading* taping) {
  endTaping(nullptr, counter, taping);
}

}  // namespace deadsym
