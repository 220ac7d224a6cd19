#include "analysis/report.h"

namespace deadsym {
namespace {

constexpr Format kSeparator = "\n%s";
constexpr Format kProcsHeading = "\n UNREFERENCED PROCEDURES/LABELS";
constexpr Format kProcLabelItem = "\n FILE: %s LINE: %d %s: %s.";
constexpr Format kVarsHeading = "\n UNREFERENCED VARIABLES";
constexpr Format kGlobalItem = "\n FILE: %s LINE: %d VAR (global): %s.";
constexpr Format kLocalItem = "\n FILE: %s LINE: %d VAR (local): %s PROC: %s.";
constexpr Format kTotal = "\n\n Total unreferenced variables, procedures, and labels: %d";
constexpr Format kAllDone = "\n All done.\n";

}  // namespace

int64_t printReport(const AnalysisState& state) {
  Output& out = state.out;
  int64_t count = 0;
  out.print(kSeparator, kDashLine);
  out.print(kProcsHeading);
  out.print(kSeparator, kDashLine);
  for (const auto& symbol : state.procsAndLabels) {
    if (symbol->refCount != 0) continue;
    out.print(kProcLabelItem, symbol->fileName, symbol->line, symbol->isLabel ? "Label" : "Proc",
              symbol->name);
    ++count;
  }
  out.print(kSeparator, kDashLine);
  out.print(kVarsHeading);
  out.print(kSeparator, kDashLine);
  // A global's own declaring line always counts for it, so 1 means no other line names it.
  for (const auto& symbol : state.globalVars) {
    if (symbol->refCount != 1) continue;
    out.print(kGlobalItem, symbol->fileName, symbol->line, symbol->name);
    ++count;
  }
  for (const auto& symbol : state.unrefLocals) {
    out.print(kLocalItem, symbol->fileName, symbol->line, symbol->name, symbol->procName);
    ++count;
  }
  out.print(kTotal, count);
  out.print(kAllDone);
  return count;
}

}  // namespace deadsym
