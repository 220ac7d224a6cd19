// The report as diagnostics that editors and CI services read: MSVC and GNU lines, JSON,
// SARIF 2.1.0 and GitHub workflow commands (--format). Texts from sources are escaped as each
// format requires, so that any bytes give valid output.
#ifndef DEADSYM_DRIVER_DIAGNOSTICS_H_
#define DEADSYM_DRIVER_DIAGNOSTICS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report.h"
#include "text/output.h"

namespace deadsym {

enum class ReportFormat { kText, kMsvc, kGnu, kJson, kSarif, kGithub };

// The format called `name` ("text", "msvc", ...), if there is one.
std::optional<ReportFormat> reportFormatNamed(std::string_view name);
// The names of the formats: "text", "msvc", ...
std::vector<std::string_view> reportFormatNames();

// Prints one diagnostic per reported item, unreadable file and stale suppression; files that
// cannot be read are errors when `findings.strict`. Not for kText.
void printDiagnostics(const Findings& findings, ReportFormat format, Output& out);

// The texts of the diagnostic of an item and of a file that cannot be read, and their codes
// ("DS001"...), as every format gives them (`included`: the file was named by an include line;
// `users`: for an item only unreachable items name (--reach), them, as usersText gives them).
std::string itemMessage(ItemKind kind, std::string_view name, std::string_view procedure,
                        std::string_view users = {});
std::string unreadableMessage(UnreadableFile::Kind kind, std::string_view name, bool included,
                              std::string_view reason);
std::string_view itemCode(ItemKind kind, bool unreachable = false);
std::string_view unreadableCode();

// A name or switch as the messages give it: between single quotes, as it stands.
std::string quoted(std::string_view text);

// Escapes for the formats, exposed for their tests.
std::string jsonString(std::string_view text);    // with the quotes
std::string uriReference(std::string_view path);  // a file URI for an absolute name
std::string workflowData(std::string_view text);
std::string workflowProperty(std::string_view text);
// For the MSVC and GNU lines: control characters as \xHH, so that a diagnostic stays one line,
// and `opening` ('(' or ':'; NUL for none) as \xHH where it opens what reads as a line number
// in that format ("(9)", ":9:"), so that a name in a message forges no location.
std::string lineFormatText(std::string_view text, char opening);
// A name from the file system or a file in a line on standard error, which CI runners and
// editors' problem matchers read too: escaped as lineFormatText does for both line formats at
// once, so that a name can start no line ("::error ...") and forge no location ("m.asm(1): ",
// "m.asm:1:").
std::string errorStreamText(std::string_view text);

}  // namespace deadsym

#endif  // DEADSYM_DRIVER_DIAGNOSTICS_H_
