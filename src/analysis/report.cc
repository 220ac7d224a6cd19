#include "analysis/report.h"

#include <string>

namespace deadsym {
namespace {

constexpr Format kSeparator = "\n%s";
constexpr Format kProcsHeading = "\n UNREFERENCED PROCEDURES/LABELS";
constexpr Format kProcLabelItem = "\n FILE: %s LINE: %d %s: %s.";
constexpr Format kVarsHeading = "\n UNREFERENCED VARIABLES";
constexpr Format kGlobalItem = "\n FILE: %s LINE: %d VAR (global): %s.";
constexpr Format kLocalItem = "\n FILE: %s LINE: %d VAR (local): %s PROC: %s.";
constexpr Format kUsedBy = " (used only by %s)";
constexpr Format kTotal = "\n\n Total unreferenced variables, procedures, and labels: %d";
constexpr Format kAllDone = "\n All done.\n";
constexpr Format kKept = "\n Kept out of the report: %d";
constexpr Format kStale = "\n Suppression that matches nothing: %s line %d: %s";
constexpr Format kUnreadableHeading = "\n FILES THAT COULD NOT BE READ";
constexpr Format kUnreadableItem = "\n FILE: %s";
constexpr Format kUnreadableInclude = "\n FILE: %s (included by %s line %d)";
constexpr Format kUnreadableReason = ": %s";

ReportItem itemOf(const Symbol& symbol, ItemKind kind) {
  return {kind, symbol.fileName, symbol.line, symbol.name, symbol.procName, symbol.kept != 0};
}

// The item of the record at `index` of its list, judged unless a lost reading may have changed
// it: one that pass 3 made from `from` on, one declared in a lost file, or, with `references`
// lost, any.
ReportItem judgedItem(const Symbol& symbol, ItemKind kind, size_t index, size_t from,
                      bool references, const LostReadings& lost) {
  ReportItem item = itemOf(symbol, kind);
  item.judged = index < from && !references && !lost.files.contains(item.file);
  return item;
}

}  // namespace

std::vector<ReportItem> unreferencedItems(const AnalysisState& state) {
  const LostReadings& lost = state.found.lost;
  // A global's own declaring line always counts for it, so 1 means no other line names it;
  // under --masm a declaring line is no use, of its own name or of any other global's.
  const int64_t unreferenced = state.settings.masm.names ? 0 : 1;
  // Which records are items, in the order of the report; counted first, so that the items of
  // ten million labels are made in place, without a growing list that needs room for twice as
  // many while it moves.
  const auto forEachItem = [&](auto&& visit) {
    for (size_t i = 0; i < state.found.procsAndLabels.size(); ++i) {
      const Symbol& symbol = state.found.procsAndLabels[i];
      if (symbol.refCount == 0) {
        visit(symbol, symbol.isLabel ? ItemKind::kLabel : ItemKind::kProcedure, i,
              lost.procsAndLabelsFrom, lost.references);
      }
    }
    for (size_t i = 0; i < state.found.globalVars.size(); ++i) {
      const Symbol& symbol = state.found.globalVars[i];
      if (symbol.refCount == unreferenced)
        visit(symbol, ItemKind::kGlobal, i, lost.globalVarsFrom, lost.references);
    }
    // Locals are judged in pass 3, by the lines of their procedure: what pass 4 lost is no
    // matter to them.
    for (size_t i = 0; i < state.found.unrefLocals.size(); ++i)
      visit(state.found.unrefLocals[i], ItemKind::kLocal, i, lost.unrefLocalsFrom, false);
  };
  size_t count = 0;
  forEachItem([&](const Symbol&, ItemKind, size_t, size_t, bool) { ++count; });
  std::vector<ReportItem> items;
  items.reserve(count);
  forEachItem([&](const Symbol& symbol, ItemKind kind, size_t i, size_t from, bool references) {
    items.push_back(judgedItem(symbol, kind, i, from, references, lost));
  });
  return items;
}

int64_t reportedCount(const Findings& findings) {
  int64_t count = 0;
  for (const ReportItem& item : findings.items) {
    if (!item.kept) ++count;
  }
  return count;
}

std::string usersText(const ItemUsers& users) {
  constexpr size_t kNamed = 3;
  std::string text;
  for (size_t i = 0; i < users.size() && i < kNamed; ++i) {
    if (i > 0) text += "; ";
    text.append(users[i].name).append(", ").append(users[i].file).append(":");
    text.append(std::to_string(users[i].line));
  }
  if (users.size() > kNamed) {
    text.append("; and ").append(std::to_string(users.size() - kNamed)).append(" more");
  }
  return text;
}

int64_t printReport(const Findings& findings, Output& out) {
  const std::vector<ReportItem>& items = findings.items;
  int64_t count = 0;
  out.print(kSeparator, kDashLine);
  out.print(kProcsHeading);
  out.print(kSeparator, kDashLine);
  size_t at = 0;
  for (; at < items.size() &&
         (items[at].kind == ItemKind::kProcedure || items[at].kind == ItemKind::kLabel);
       ++at) {
    const ReportItem& item = items[at];
    if (item.kept) continue;
    out.print(kProcLabelItem, item.file, item.line,
              item.kind == ItemKind::kLabel ? "Label" : "Proc", item.name);
    if (item.usedBy != nullptr) out.print(kUsedBy, usersText(*item.usedBy));
    ++count;
  }
  out.print(kSeparator, kDashLine);
  out.print(kVarsHeading);
  out.print(kSeparator, kDashLine);
  for (; at < items.size(); ++at) {
    const ReportItem& item = items[at];
    if (item.kept) continue;
    if (item.kind == ItemKind::kGlobal) {
      out.print(kGlobalItem, item.file, item.line, item.name);
    } else {
      out.print(kLocalItem, item.file, item.line, item.name, item.procedure);
    }
    if (item.usedBy != nullptr) out.print(kUsedBy, usersText(*item.usedBy));
    ++count;
  }
  out.print(kTotal, count);
  if (findings.suppressionOn && findings.kept > 0) out.print(kKept, findings.kept);
  for (const StaleSuppression& stale : findings.stale)
    out.print(kStale, stale.file, stale.line, stale.entry);
  if (findings.strict && !findings.unreadable.empty()) {
    out.print(kSeparator, kDashLine);
    out.print(kUnreadableHeading);
    out.print(kSeparator, kDashLine);
    for (const UnreadableFile& file : findings.unreadable) {
      if (file.includer.empty()) {
        out.print(kUnreadableItem, file.name);
      } else {
        out.print(kUnreadableInclude, file.name, file.includer, file.includerLine);
      }
      if (!file.reason.empty()) out.print(kUnreadableReason, file.reason);
    }
  }
  out.print(kAllDone);
  return count;
}

const char* kindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::kProcedure:
      return "procedure";
    case ItemKind::kLabel:
      return "label";
    case ItemKind::kGlobal:
      return "global";
    case ItemKind::kLocal:
      return "local";
  }
  return "";
}

}  // namespace deadsym
