#include "driver/shared_declarations.h"

#include <algorithm>
#include <limits>

namespace deadsym {

bool SharedDeclarations::fits(TapedReading& tape, const AnalysisState& state) {
  const Standing& now = state.at.standing;
  return now.insideProc == tape.start.insideProc && now.structDepth == tape.start.structDepth &&
         (!tape.usesStartProc || now.currentProc == tape.start.currentProc) &&
         state.found.procLocals.empty() &&
         (tape.keptReferencedLocals || !state.settings.keepsReferencedLocals) &&
         tape.questions.answeredAlikeBy(state.datatypes);
}

bool SharedDeclarations::repeat(AnalysisState& state, const FileVersion& version) {
  const auto it = tapes_.find(version.identity);
  if (it == tapes_.end()) return false;
  const auto tape = std::find_if(it->second.begin(), it->second.end(), [&](TapedReading& taped) {
    return taped.version == version && fits(taped, state);
  });
  if (tape == it->second.end()) return false;
  const auto append = [&](const std::vector<Symbol>& taped, SymbolList& list) {
    for (Symbol symbol : taped) {
      symbol.fileName = state.at.currentFile;
      list.push_back(symbol);
    }
  };
  const size_t procsAndLabels = state.found.procsAndLabels.size();
  append(tape->globals, state.found.globalVars);
  append(tape->procsAndLabels, state.found.procsAndLabels);
  append(tape->unrefLocals, state.found.unrefLocals);
  if (state.settings.keepsReferencedLocals)
    append(tape->referencedLocals, state.found.referencedLocals);
  for (const auto& [line, record] : tape->anonymousLabels) {
    const size_t at = procsAndLabels + record;
    state.found.anonymousLabels.push_back(
        {state.at.currentEntry, line, at, &state.found.procsAndLabels[at]});
  }
  // A reading that declared no procedure leaves the one before it current.
  const std::string_view currentProc =
      tape->setsProc ? state.names.intern(tape->finish.currentProc) : state.at.standing.currentProc;
  state.at.standing = tape->finish;
  state.at.standing.currentProc = currentProc;
  state.at.lineNumber = tape->lines;
  return true;
}

void SharedDeclarations::begin(AnalysisState& state, const FileVersion& version) {
  std::vector<TapedReading>& tapes = tapes_[version.identity];
  // A tape given up gives back its records; the names it kept stay with the pool.
  std::erase_if(tapes, [&](const TapedReading& tape) {
    if (tape.version == version) return false;
    release(tape.recordBytes);
    return true;
  });
  if (replacesStale_ && tapes.size() >= kTapesPerFile) {
    release(tapes.front().recordBytes);
    tapes.erase(tapes.begin());
  }
  // Open locals count their references in the reading: it stands for no other program's.
  if (tapes.size() >= kTapesPerFile || budget_.full() || !state.found.procLocals.empty()) return;
  taping_.emplace();
  taping_->version = version;
  taping_->keptReferencedLocals = state.settings.keepsReferencedLocals;
  taping_->start = state.at.standing;
  taping_->start.currentProc = names_.intern(state.at.standing.currentProc);
  marks_ = {state.found.globalVars.size(), state.found.procsAndLabels.size(),
            state.found.unrefLocals.size(), state.found.referencedLocals.size(),
            state.found.anonymousLabels.size()};
  state.hooks.datatypeQuestions = &taping_->questions;
}

void SharedDeclarations::keepRecords(const SymbolList& list, size_t from, std::vector<Symbol>& kept,
                                     size_t& recordBytes) {
  kept.reserve(list.size() - from);
  for (size_t k = from; k < list.size(); ++k) {
    Symbol symbol = list[k];
    // Interned: a file taped again after an edit mostly declares the names it declared.
    symbol.name = names_.intern(symbol.name);
    symbol.procName = names_.intern(symbol.procName);
    symbol.fileName = {};
    kept.push_back(symbol);
    recordBytes += sizeof(Symbol) + symbol.name.size();
  }
}

void SharedDeclarations::end(AnalysisState& state) {
  if (!taping_.has_value()) return;
  state.hooks.datatypeQuestions = nullptr;
  TapedReading tape = std::move(*taping_);
  taping_.reset();
  if (!state.found.procLocals.empty()) return;
  keepRecords(state.found.globalVars, marks_.globals, tape.globals, tape.recordBytes);
  keepRecords(state.found.procsAndLabels, marks_.procsAndLabels, tape.procsAndLabels,
              tape.recordBytes);
  keepRecords(state.found.unrefLocals, marks_.unrefLocals, tape.unrefLocals, tape.recordBytes);
  // A run that keeps the locals it found referenced tapes them, and only such a run gives
  // them back: the others' tapes hold none.
  keepRecords(state.found.referencedLocals, marks_.referencedLocals, tape.referencedLocals,
              tape.recordBytes);
  // Under --masm an anonymous label ('@@:') is noted by list entry for pass 4: the tape notes
  // where its record is, for the entry that repeats it.
  for (size_t k = marks_.anonymousLabels; k < state.found.anonymousLabels.size(); ++k) {
    const AnonymousLabel& label = state.found.anonymousLabels[k];
    tape.anonymousLabels.emplace_back(label.line, label.record - marks_.procsAndLabels);
  }
  // The first procedure it declared, if any, made itself current: locals before its line took
  // the procedure that was current when the reading began.
  int64_t firstProc = std::numeric_limits<int64_t>::max();
  for (const Symbol& symbol : tape.procsAndLabels) {
    if (symbol.isLabel) continue;
    firstProc = symbol.line;
    tape.setsProc = true;
    break;
  }
  const auto beforeFirstProc = [&](const std::vector<Symbol>& locals) {
    return std::any_of(locals.begin(), locals.end(),
                       [&](const Symbol& local) { return local.line < firstProc; });
  };
  tape.usesStartProc = beforeFirstProc(tape.unrefLocals) || beforeFirstProc(tape.referencedLocals);
  tape.finish = state.at.standing;
  tape.finish.currentProc = names_.intern(state.at.standing.currentProc);
  tape.lines = state.at.lineNumber;
  tape.recordBytes += tape.questions.answers.size() * sizeof(Symbol);
  bytes_ += tape.recordBytes;
  budget_.charge(tape.recordBytes);
  tapes_[tape.version.identity].push_back(std::move(tape));
}

}  // namespace deadsym
