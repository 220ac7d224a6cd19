#include "driver/diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "driver/version.h"
#include "text/path_names.h"
#include "text/utf8.h"

namespace deadsym {
namespace {

// One code per kind of finding, the same in every format. SARIF consumers show the
// description and the help beside each result.
struct Rule {
  const char* code;
  const char* title;        // short, for SARIF rules and workflow-command titles
  const char* description;  // what the finding means
  const char* help;         // what to do about it
};
constexpr Rule kProcedureRule = {
    "DS001", "Unreferenced procedure",
    "A procedure declared with PROC whose name stands on no line of the analysed sources but its "
    "own PROC, ENDP and PROTO lines: nothing calls, jumps to or takes the address of it.",
    "Remove the procedure if it is dead. If it is used from outside these sources (a loader, "
    "another language, a DLL export), name it in a keep file (--keep), list the exports "
    "(--exports=FILE.def), or end its PROC line with the comment 'deadsym: keep' (read under "
    "--keep or --masm). A module missing from the list of sources also hides its callers."};
constexpr Rule kGlobalRule = {
    "DS002", "Unreferenced global variable",
    "A variable declared outside any procedure and structure whose name stands on no line of "
    "the analysed sources but its declaring line.",
    "Remove the variable if it is dead. If code outside these sources uses it, keep it with "
    "--keep or a 'deadsym: keep' comment on its declaring line."};
constexpr Rule kLabelRule = {
    "DS003", "Unreferenced label",
    "A label (NAME:) that no jump, call or other line of the analysed sources names.",
    "Remove the label if nothing jumps to it, and look at the code after it: if nothing falls "
    "through to it either, that code is dead too."};
constexpr Rule kLocalRule = {
    "DS004", "Unreferenced local variable",
    "A variable declared by a LOCAL line of a procedure and named on no line of that procedure "
    "before its ENDP.",
    "Remove it from the LOCAL list: it takes stack space and nothing reads or writes it."};
constexpr Rule kUnreadableRule = {
    "DS005", "File that cannot be read",
    "A source, list, datatype, include, keep or module-definition file named to the run that "
    "could not be opened: what it declares and references is missing from the analysis, so "
    "items may be reported or missed wrongly.",
    "Check the name and the working directory of the run. For include files, run from the "
    "folder the include lines are relative to, or give --masm with --include-dir=DIR, --root=DIR "
    "or INCLUDE. --strict makes such a file fail the run."};
constexpr Rule kStaleRule = {
    "DS006", "Suppression that matches nothing",
    "An entry of a keep file that kept no item out of the report.",
    "Remove the entry, or correct it: left in place it would hide new dead code of the same "
    "name."};
constexpr Rule kUnreachableRule = {
    "DS007", "Used only by unreachable code",
    "An item that lines of the analysed sources name, but only lines of items that no chain of "
    "references from an entry point reaches (--reach): the END directive's name, --entry, the "
    "names used from outside and kept items.",
    "Remove it together with the unreachable items that use it (listed with it). If one of them "
    "is used in a way the sources do not show, name it with --entry or keep it."};
// The rules of SARIF results; files that cannot be read are tool notifications there.
constexpr Rule kResultRules[] = {kProcedureRule, kGlobalRule, kLabelRule,
                                 kLocalRule,     kStaleRule,  kUnreachableRule};

// One finding in the words every format shares. The file views the findings: a keep file's
// long name stands in every stale entry of it, and is kept once.
struct Diagnostic {
  Rule rule;
  bool error = false;
  std::string_view file;  // empty: about the run itself
  int64_t line = 0;       // 0: about the whole file
  std::string message;
  const ItemUsers* users = nullptr;  // the items that alone use it, for an unreachable one
};

// Joins texts into one.
std::string concat(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (std::string_view part : parts)
    result.append(part);
  return result;
}

const Rule& ruleOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::kLabel:
      return kLabelRule;
    case ItemKind::kGlobal:
      return kGlobalRule;
    case ItemKind::kLocal:
      return kLocalRule;
    case ItemKind::kProcedure:
      break;
  }
  return kProcedureRule;
}

Diagnostic itemDiagnostic(const ReportItem& item) {
  Diagnostic d;
  d.file = item.file;
  d.line = item.line;
  d.rule = item.usedBy != nullptr ? kUnreachableRule : ruleOf(item.kind);
  d.message = itemMessage(item.kind, item.name, item.procedure,
                          item.usedBy != nullptr ? usersText(*item.usedBy) : std::string());
  d.users = item.usedBy;
  return d;
}

Diagnostic unreadableDiagnostic(const UnreadableFile& file, bool strict) {
  Diagnostic d;
  d.rule = kUnreadableRule;
  d.error = strict;
  d.file = file.includer;
  d.line = file.includerLine;
  d.message = unreadableMessage(file.kind, file.name, !file.includer.empty(), file.reason);
  return d;
}

// Calls visit(diagnostic) for each finding in turn: the diagnostics are made one at a time and
// printed as they come, so that the report costs memory for one of them, not for all.
template <typename Visit>
void forEachDiagnostic(const Findings& findings, Visit&& visit) {
  for (const ReportItem& item : findings.items) {
    if (!item.kept) visit(itemDiagnostic(item));
  }
  for (const UnreadableFile& file : findings.unreadable)
    visit(unreadableDiagnostic(file, findings.strict));
  for (const StaleSuppression& stale : findings.stale) {
    Diagnostic d;
    d.rule = kStaleRule;
    d.file = stale.file;
    d.line = stale.line;
    d.message = concat({"suppression ", quoted(stale.entry), " matches nothing"});
    visit(d);
  }
}

const char* severity(const Diagnostic& d) {
  return d.error ? "error" : "warning";
}

constexpr Format kMsvcAt = "%s(%d): %s %s: %s\n";
constexpr Format kMsvcFile = "%s: %s %s: %s\n";
constexpr Format kGnuAt = "%s:%d: %s: %s [%s]\n";
constexpr Format kGnuFile = "%s: %s: %s [%s]\n";
constexpr Format kGithubAt = "::%s file=%s,line=%d,title=%s::%s\n";
constexpr Format kGithubFile = "::%s file=%s,title=%s::%s\n";
constexpr Format kGithubRun = "::%s title=%s::%s\n";
constexpr Format kText = "%s";

// In the line formats a file name stands first, where the location is read from it; in a
// message, a name that holds what reads as a location ('(9)' after MSBuild's file, ':9:' after
// GCC's) is escaped there too, so that a matcher finds no second one in it.
void printMsvc(const Findings& findings, Output& out) {
  forEachDiagnostic(findings, [&](const Diagnostic& d) {
    const std::string file = lineFormatText(d.file.empty() ? "deadsym" : d.file, '\0');
    const std::string message = lineFormatText(d.message, '(');
    if (d.line > 0) {
      out.print(kMsvcAt, file, d.line, severity(d), d.rule.code, message);
    } else {
      out.print(kMsvcFile, file, severity(d), d.rule.code, message);
    }
  });
}

void printGnu(const Findings& findings, Output& out) {
  forEachDiagnostic(findings, [&](const Diagnostic& d) {
    const std::string file = lineFormatText(d.file.empty() ? "deadsym" : d.file, '\0');
    const std::string message = lineFormatText(d.message, ':');
    if (d.line > 0) {
      out.print(kGnuAt, file, d.line, severity(d), message, d.rule.code);
    } else {
      out.print(kGnuFile, file, severity(d), message, d.rule.code);
    }
  });
}

void printGithub(const Findings& findings, Output& out) {
  forEachDiagnostic(findings, [&](const Diagnostic& d) {
    const std::string title = workflowProperty(concat({d.rule.code, " ", d.rule.title}));
    const std::string message = workflowData(d.message);
    if (d.file.empty()) {
      out.print(kGithubRun, severity(d), title, message);
    } else if (d.line > 0) {
      out.print(kGithubAt, severity(d), workflowProperty(d.file), d.line, title, message);
    } else {
      out.print(kGithubFile, severity(d), workflowProperty(d.file), title, message);
    }
  });
}

// The items that alone use an unreachable one, as a JSON array.
std::string jsonUsers(const ItemUsers& users) {
  std::string json = "[";
  for (const ItemUser& user : users) {
    json += (json.size() > 1 ? ",{\"file\":" : "{\"file\":") + jsonString(user.file) +
            ",\"line\":" + std::to_string(user.line) + ",\"name\":" + jsonString(user.name) + "}";
  }
  return json + "]";
}

// Printed a piece at a time: the whole text of a large report would cost as much memory again.
void printJson(const Findings& findings, Output& out) {
  const auto emit = [&](const std::string& piece) { out.print(kText, piece); };
  const int64_t reported = reportedCount(findings);
  emit("{\"version\":" + jsonString(kVersion) + ",\"totals\":{\"items\":" +
       std::to_string(reported) + ",\"kept\":" + std::to_string(findings.kept) +
       ",\"unreadable\":" + std::to_string(findings.unreadable.size()) +
       ",\"staleSuppressions\":" + std::to_string(findings.stale.size()) +
       ",\"lines\":" + std::to_string(findings.totalLines) + "}" + ",\"items\":[");
  bool first = true;
  for (const ReportItem& item : findings.items) {
    if (item.kept) continue;
    emit(std::string(first ? "" : ",") + "{\"file\":" + jsonString(item.file) +
         ",\"line\":" + std::to_string(item.line) + ",\"kind\":\"" + kindName(item.kind) +
         "\",\"name\":" + jsonString(item.name) +
         ",\"procedure\":" + (item.kind == ItemKind::kLocal ? jsonString(item.procedure) : "null") +
         (item.usedBy != nullptr
              ? ",\"reason\":\"unreachable\",\"usedBy\":" + jsonUsers(*item.usedBy)
              : std::string()) +
         "}");
    first = false;
  }
  emit("],\"unreadable\":[");
  first = true;
  for (const UnreadableFile& file : findings.unreadable) {
    static constexpr const char* kKinds[] = {"source", "list",    "datatypes",
                                             "keep",   "exports", "api"};
    std::string json = std::string(first ? "" : ",") + "{\"file\":" + jsonString(file.name) +
                       ",\"kind\":\"" + kKinds[file.kind] + "\"";
    first = false;
    if (!file.includer.empty()) {
      json += ",\"includedBy\":" + jsonString(file.includer) +
              ",\"line\":" + std::to_string(file.includerLine);
    }
    if (!file.reason.empty()) json += ",\"reason\":" + jsonString(file.reason);
    emit(json + "}");
  }
  emit("],\"staleSuppressions\":[");
  first = true;
  for (const StaleSuppression& stale : findings.stale) {
    emit(std::string(first ? "" : ",") + "{\"file\":" + jsonString(stale.file) +
         ",\"line\":" + std::to_string(stale.line) + ",\"entry\":" + jsonString(stale.entry) + "}");
    first = false;
  }
  emit("]}\n");
}

// A SARIF reportingDescriptor: the rule of a result, or the kind of a tool notification.
std::string sarifDescriptor(const Rule& rule) {
  return "{\"id\":\"" + std::string(rule.code) + "\",\"name\":" + jsonString(rule.title) +
         ",\"shortDescription\":{\"text\":" + jsonString(rule.title) +
         "},\"fullDescription\":{\"text\":" + jsonString(rule.description) +
         "},\"help\":{\"text\":" + jsonString(rule.help) + "}}";
}

// The "locations" member of a result or a notification, empty for one about the whole run.
std::string sarifLocations(const Diagnostic& d) {
  if (d.file.empty()) return "";
  std::string json = ",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":" +
                     jsonString(uriReference(d.file)) + "}";
  if (d.line > 0) json += ",\"region\":{\"startLine\":" + std::to_string(d.line) + "}";
  return json + "}}]";
}

// The "relatedLocations" of an unreachable item: the items that alone use it.
std::string sarifRelated(const Diagnostic& d) {
  if (d.users == nullptr) return "";
  std::string json = ",\"relatedLocations\":[";
  for (size_t i = 0; i < d.users->size(); ++i) {
    const ItemUser& user = (*d.users)[i];
    json += (i == 0 ? "{\"id\":" : ",{\"id\":") + std::to_string(i) +
            ",\"physicalLocation\":{\"artifactLocation\":{\"uri\":" +
            jsonString(uriReference(user.file)) +
            "},\"region\":{\"startLine\":" + std::to_string(user.line) +
            "}},\"message\":{\"text\":" + jsonString(user.name) + "}}";
  }
  return json + "]";
}

// Files that cannot be read are no finding in the sources: they go out as notifications of the
// tool's run, which every consumer takes without a location (a result needs one). Printed a
// piece at a time, as JSON is.
void printSarif(const Findings& findings, Output& out) {
  std::string head =
      "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
      "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"deadsym\",\"version\":" +
      jsonString(kVersion) + ",\"semanticVersion\":" + jsonString(kVersion) + ",\"rules\":[";
  // The last rule, of --reach, is listed only where a result has it: other logs stay as they
  // were before it.
  const bool unreachable =
      std::any_of(findings.items.begin(), findings.items.end(),
                  [](const ReportItem& item) { return item.usedBy != nullptr; });
  const size_t rules = std::size(kResultRules) - (unreachable ? 0 : 1);
  for (size_t i = 0; i < rules; ++i) {
    head += (i == 0 ? "" : ",") + sarifDescriptor(kResultRules[i]);
  }
  head += "],\"notifications\":[" + sarifDescriptor(kUnreadableRule) + "]}}";
  // A run that analysed nothing, or (under --strict) could not read all it was given, failed:
  // its results must not read as complete.
  const bool failed = !findings.analysed || (findings.strict && !findings.unreadable.empty());
  head += ",\"invocations\":[{\"executionSuccessful\":" + std::string(failed ? "false" : "true") +
          ",\"toolExecutionNotifications\":[";
  out.print(kText, head);
  const auto common = [](const Diagnostic& d) {
    return "\"level\":\"" + std::string(severity(d)) +
           "\",\"message\":{\"text\":" + jsonString(d.message) + "}" + sarifLocations(d) +
           sarifRelated(d);
  };
  bool first = true;
  for (const UnreadableFile& file : findings.unreadable) {
    out.print(kText, (first ? "{" : ",{") + common(unreadableDiagnostic(file, findings.strict)) +
                         ",\"descriptor\":{\"id\":\"" + kUnreadableRule.code + "\",\"index\":0}}");
    first = false;
  }
  out.print(kText, "]}],\"results\":[");
  first = true;
  forEachDiagnostic(findings, [&](const Diagnostic& d) {
    if (std::string_view(d.rule.code) == kUnreadableRule.code) return;
    size_t ruleIndex = 0;
    while (std::string_view(kResultRules[ruleIndex].code) != d.rule.code)
      ++ruleIndex;
    out.print(kText, (first ? "{" : ",{") + std::string("\"ruleId\":\"") + d.rule.code +
                         "\",\"ruleIndex\":" + std::to_string(ruleIndex) + "," + common(d) + "}");
    first = false;
  });
  out.print(kText, "]}]}\n");
}

std::string percentEncoded(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (keep.find(c) != std::string_view::npos) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    }
  }
  return result;
}

// `text` with each character of the table replaced by its text.
std::string replaced(std::string_view text,
                     std::initializer_list<std::pair<char, std::string_view>> table) {
  std::string result;
  for (char c : text) {
    const auto* hit = std::find_if(table.begin(), table.end(),
                                   [c](const auto& entry) { return entry.first == c; });
    if (hit == table.end()) {
      result += c;
    } else {
      result.append(hit->second);
    }
  }
  return result;
}

// Whether `text` from `at` reads as the line part of a location: '(' digits and commas ')' in
// MSBuild's lines, ':' digits ':' in GCC's.
bool locationAt(std::string_view text, size_t at, char opening) {
  const char closing = opening == '(' ? ')' : ':';
  size_t i = at + 1;
  const auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  if (!digit(i)) return false;
  while (digit(i) || (opening == '(' && i < text.size() && text[i] == ',' && digit(i + 1)))
    ++i;
  return i < text.size() && text[i] == closing;
}

}  // namespace

std::string quoted(std::string_view text) {
  return concat({"'", text, "'"});
}

std::string itemMessage(ItemKind kind, std::string_view name, std::string_view procedure,
                        std::string_view users) {
  std::string message;
  switch (kind) {
    case ItemKind::kProcedure:
      message = concat({"procedure ", quoted(name)});
      break;
    case ItemKind::kLabel:
      message = concat({"label ", quoted(name)});
      break;
    case ItemKind::kGlobal:
      message = concat({"global variable ", quoted(name)});
      break;
    case ItemKind::kLocal:
      message = concat({"local variable ", quoted(name), " of procedure ", quoted(procedure)});
      break;
  }
  if (!users.empty()) return concat({message, " is used only by unreachable code: ", users});
  return message + " is never referenced";
}

std::string unreadableMessage(UnreadableFile::Kind kind, std::string_view name, bool included,
                              std::string_view reason) {
  static constexpr const char* kWhat[] = {
      "source file", "list file", "datatype file", "keep file", "module-definition file",
      "API header"};
  std::string message =
      concat({"cannot open ", included ? "include file" : kWhat[kind], " ", quoted(name)});
  if (!reason.empty()) message += concat({": ", reason});
  return message;
}

std::string_view itemCode(ItemKind kind, bool unreachable) {
  return unreachable ? kUnreachableRule.code : ruleOf(kind).code;
}

std::string_view unreadableCode() {
  return kUnreadableRule.code;
}

namespace {

constexpr std::pair<std::string_view, ReportFormat> kFormatNames[] = {
    {"text", ReportFormat::kText},   {"msvc", ReportFormat::kMsvc},
    {"gnu", ReportFormat::kGnu},     {"json", ReportFormat::kJson},
    {"sarif", ReportFormat::kSarif}, {"github", ReportFormat::kGithub}};

}  // namespace

std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
  for (const auto& [known, format] : kFormatNames) {
    if (name == known) return format;
  }
  return std::nullopt;
}

std::vector<std::string_view> reportFormatNames() {
  std::vector<std::string_view> names;
  for (const auto& entry : kFormatNames)
    names.push_back(entry.first);
  return names;
}

void printDiagnostics(const Findings& findings, ReportFormat format, Output& out) {
  switch (format) {
    case ReportFormat::kText:
      break;
    case ReportFormat::kMsvc:
      printMsvc(findings, out);
      break;
    case ReportFormat::kGnu:
      printGnu(findings, out);
      break;
    case ReportFormat::kJson:
      printJson(findings, out);
      break;
    case ReportFormat::kSarif:
      printSarif(findings, out);
      break;
    case ReportFormat::kGithub:
      printGithub(findings, out);
      break;
  }
}

// Bytes that are not valid UTF-8 are taken as Latin-1, so that any bytes give a valid string.
std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const size_t sequence = byte >= 0x80 ? utf8Length(text.substr(i)) : 0;
    if (byte == '"' || byte == '\\') {
      result += '\\';
      result += static_cast<char>(byte);
      ++i;
    } else if (sequence > 0) {
      result.append(text.substr(i, sequence));
      i += sequence;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // A control character, or a byte that starts no valid sequence.
      result += "\\u00";
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
      ++i;
    } else {
      result += static_cast<char>(byte);
      ++i;
    }
  }
  return result + "\"";
}

// '\' becomes '/' and every byte but the unreserved ones and '/' is percent-encoded (a ':' too,
// so that a relative name is never read as a scheme). An absolute name becomes a file URI,
// which SARIF consumers take as it is; a relative one stays relative to where the run started.
std::string uriReference(std::string_view path) {
  constexpr std::string_view kUnreserved =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  const std::string kInPath = concat({kUnreserved, "/"});
  const std::string slashes = withForwardSlashes(path);
  const std::string_view name = slashes;
  // A drive and its root: C:\masm32\x.asm, or Z:\... for a Linux folder under Wine.
  const bool letter = (name.size() >= 3 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z'));
  if (letter && name[1] == ':' && name[2] == '/') {
    return concat({"file:///", name.substr(0, 2), percentEncoded(name.substr(2), kInPath)});
  }
  if (!name.starts_with('/')) return percentEncoded(name, kInPath);
  // \\server\share\x.asm, as Windows names a file of another machine. (On POSIX systems a
  // name that begins "//" is one from the root.)
  if (path.starts_with("\\\\") && name.size() > 2 && name[2] != '/') {
    const size_t share = std::min(name.find('/', 2), name.size());
    return concat({"file://", percentEncoded(name.substr(2, share - 2), kUnreserved),
                   percentEncoded(name.substr(share), kInPath)});
  }
  return "file:///" +
         percentEncoded(name.substr(std::min(name.find_first_not_of('/'), name.size())), kInPath);
}

std::string lineFormatText(std::string_view text, char opening) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool locates = opening != '\0' && text[i] == opening && locationAt(text, i, opening);
    if (byte < 0x20 || byte == 0x7F || locates) {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string errorStreamText(std::string_view text) {
  // The first pass leaves no ':' that the second would read otherwise.
  return lineFormatText(lineFormatText(text, '('), ':');
}

// Workflow commands escape '%', CR and LF in their data, and ':' and ',' too in properties.
std::string workflowData(std::string_view text) {
  return replaced(text, {{'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}});
}

std::string workflowProperty(std::string_view text) {
  return replaced(text, {{'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}, {':', "%3A"}, {',', "%2C"}});
}

}  // namespace deadsym
