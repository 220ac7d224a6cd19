/*
 * Counts and finds the declared symbols that a line references, over four name indexes that share
 * one set of word endings: the globals, the locals, the procedures and labels, and under --masm
 * the labels of one procedure. A list shorter than options_.smallList, or any list when
 * testEveryRecord is set, is tested record by record, and its refCount is raised at once. Other
 * lists go through their index, which keeps counts by name until settle(), settleOwnLabels() or
 * closeLocals() adds them to the records. The referenced...() calls return the records themselves,
 * in hits_. The count...() calls only raise counts, and an optional tape notes each count they
 * raise so that repeat() can add them again.
 */
#include "analysis/reference_counter.h"

#include "analysis/is_reference.h"
#include "analysis/reference_index.h"

namespace deadsym {

ReferenceCounter::ReferenceCounter(const MatchingOptions& options)
    : options_(options),
      endings_(std::make_unique<WordEndings>()),
      globals_(std::make_unique<ReferenceIndex>(endings_.get())),
      locals_(std::make_unique<ReferenceIndex>(endings_.get())),
      procsAndLabels_(std::make_unique<ReferenceIndex>(endings_.get())),
      ownLabels_(std::make_unique<ReferenceIndex>(endings_.get())) {}

ReferenceCounter::~ReferenceCounter() = default;

// The new counter's locals and own labels get fresh, empty indexes from the constructor. Its
// globals and procedures share the other counter's tables but count from zero.
std::unique_ptr<ReferenceCounter> ReferenceCounter::alongside(const ReferenceCounter& other) {
  auto counter = std::make_unique<ReferenceCounter>(other.options_);
  // This comes first so that the fresh locals and own-label indexes match the other counter's
  // rule. The two indexes copied below take the rule from their source anyway.
  counter->setWordRule(other.rule_);
  // The line of one thread is no use to the other, but the names the endings look for are the
  // same: those of the shared tables.
  *counter->endings_ = *other.endings_;
  counter->globals_ = std::make_unique<ReferenceIndex>(*other.globals_, counter->endings_.get());
  counter->procsAndLabels_ =
      std::make_unique<ReferenceIndex>(*other.procsAndLabels_, counter->endings_.get());
  return counter;
}

// Lists that are tested record by record never need an index, so none is built for them.
void ReferenceCounter::index(const SymbolList& globals, const SymbolList& procsAndLabels) {
  if (!testsEveryRecord(globals)) globals_->update(globals);
  if (!testsEveryRecord(procsAndLabels)) procsAndLabels_->update(procsAndLabels);
}

std::span<const Symbol* const> ReferenceCounter::referencedGlobals(std::string_view line,
                                                                   const SymbolList& globals) {
  return referenced(*globals_, line, globals, false);
}

std::span<const Symbol* const> ReferenceCounter::referencedLocals(std::string_view line,
                                                                  const SymbolList& locals) {
  return referenced(*locals_, line, locals, false);
}

std::span<const Symbol* const> ReferenceCounter::referencedProcsAndLabels(
    std::string_view line, const SymbolList& procsAndLabels) {
  return referenced(*procsAndLabels_, line, procsAndLabels, true);
}

std::span<const Symbol* const> ReferenceCounter::referencedOwnLabels(std::string_view line,
                                                                     const SymbolList& labels) {
  return referenced(*ownLabels_, line, labels, true);
}

void ReferenceCounter::countOwnLabels(std::string_view line, const SymbolList& labels) {
  count(*ownLabels_, line, labels, true);
}

// The settle must come before clear(), or the counts kept by name for these labels would be lost.
void ReferenceCounter::settleOwnLabels(const SymbolList& labels) {
  ownLabels_->settle(labels);
  ownLabels_->clear();
}

void ReferenceCounter::countGlobals(std::string_view line, const SymbolList& globals) {
  count(*globals_, line, globals, false);
}

void ReferenceCounter::countLocals(std::string_view line, const SymbolList& locals) {
  count(*locals_, line, locals, false);
}

void ReferenceCounter::countProcsAndLabels(std::string_view line,
                                           const SymbolList& procsAndLabels) {
  count(*procsAndLabels_, line, procsAndLabels, true);
}

void ReferenceCounter::settle(const SymbolList& globals, const SymbolList& procsAndLabels) {
  globals_->settle(globals);
  procsAndLabels_->settle(procsAndLabels);
}

void ReferenceCounter::forgetIndexes() {
  globals_->clear();
  procsAndLabels_->clear();
}

void ReferenceCounter::setWordRule(WordRule rule) {
  rule_ = rule;
  globals_->setWordRule(rule);
  locals_->setWordRule(rule);
  procsAndLabels_->setWordRule(rule);
  ownLabels_->setWordRule(rule);
}

void ReferenceCounter::closeLocals(SymbolList& locals, SymbolList& unreferenced,
                                   SymbolList* referenced) {
  // Counts kept by name reach refCount here, so the zero test below sees every reference.
  locals_->settle(locals);
  for (const Symbol& symbol : locals) {
    if (symbol.refCount == 0) {
      unreferenced.push_back(symbol);
    } else if (referenced != nullptr) {
      referenced->push_back(symbol);
    }
  }
  locals_->clear();  // before the records it views are released
  locals.clear();    // releases the records that were referenced
}

bool ReferenceCounter::testsEveryRecord(const SymbolList& list) const {
  return options_.testEveryRecord || list.size() < options_.smallList;
}

void ReferenceCounter::count(ReferenceIndex& index, std::string_view line, const SymbolList& list,
                             bool labelCheck) {
  // With the default smallList of 8, a list of 7 records is tested here one by one, while a list
  // of 8 goes through its index. The tape then notes the record's refCount, not a count kept by
  // name.
  if (testsEveryRecord(list)) {
    for (const Symbol* symbol : referenced(index, line, list, labelCheck)) {
      ++symbol->refCount;
      if (tape_ != nullptr) tape_->note(&symbol->refCount);
    }
    return;
  }
  // update() first takes in records appended since the last call, so that their names can be
  // matched.
  index.update(list);
  index.countReferences(line, labelCheck, tape_);
}

// The counts on the tape were raised once already since the last settle(), so the indexes
// that keep them know that they must settle them.
void ReferenceCounter::repeat(const ReferenceTape& tape) {
  // A count noted twice on the tape is raised twice, once for each time it was noted.
  for (int64_t* count : tape.counts_)
    ++*count;
}

std::span<const Symbol* const> ReferenceCounter::referenced(ReferenceIndex& index,
                                                            std::string_view line,
                                                            const SymbolList& list,
                                                            bool labelCheck) {
  // Clearing here invalidates the span returned by the previous call, which views this same
  // vector.
  hits_.clear();
  if (testsEveryRecord(list)) {
    for (const Symbol& symbol : list) {
      // Scoped records are skipped, as Segment::settle does for counts kept by name. The colon
      // test only applies to labels, and only in the procedure and label lists.
      if (!symbol.scoped && isReference(line, symbol.name, labelCheck && symbol.isLabel, rule_))
        hits_.push_back(&symbol);
    }
  } else {
    index.update(list);
    index.forEachReference(line, list, labelCheck,
                           [&](const Symbol& symbol) { hits_.push_back(&symbol); });
  }
  return hits_;
}

}  // namespace deadsym
