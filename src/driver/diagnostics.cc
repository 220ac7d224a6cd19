#include "driver/diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "driver/version.h"

namespace deadsym {
namespace {

// One code per kind of finding, the same in every format.
struct Rule {
  const char* code;
  const char* title;  // short, for SARIF rules and workflow-command titles
};
constexpr Rule kProcedureRule = {"DS001", "Unreferenced procedure"};
constexpr Rule kGlobalRule = {"DS002", "Unreferenced global variable"};
constexpr Rule kLabelRule = {"DS003", "Unreferenced label"};
constexpr Rule kLocalRule = {"DS004", "Unreferenced local variable"};
constexpr Rule kUnreadableRule = {"DS005", "File that cannot be read"};
constexpr Rule kStaleRule = {"DS006", "Suppression that matches nothing"};
constexpr Rule kRules[] = {kProcedureRule, kGlobalRule,     kLabelRule,
                           kLocalRule,     kUnreadableRule, kStaleRule};

// One finding in the words every format shares.
struct Diagnostic {
  Rule rule;
  bool error = false;
  std::string file;  // empty: about the run itself
  int64_t line = 0;  // 0: about the whole file
  std::string message;
};

// Joins texts into one.
std::string concat(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (std::string_view part : parts)
    result.append(part);
  return result;
}

std::string quoted(std::string_view text) {
  return concat({"'", text, "'"});
}

Diagnostic itemDiagnostic(const ReportItem& item) {
  Diagnostic d;
  d.file = item.file;
  d.line = item.line;
  switch (item.kind) {
    case ItemKind::kProcedure:
      d.rule = kProcedureRule;
      d.message = concat({"procedure ", quoted(item.name)});
      break;
    case ItemKind::kLabel:
      d.rule = kLabelRule;
      d.message = concat({"label ", quoted(item.name)});
      break;
    case ItemKind::kGlobal:
      d.rule = kGlobalRule;
      d.message = concat({"global variable ", quoted(item.name)});
      break;
    case ItemKind::kLocal:
      d.rule = kLocalRule;
      d.message =
          concat({"local variable ", quoted(item.name), " of procedure ", quoted(item.procedure)});
      break;
  }
  d.message += " is never referenced";
  return d;
}

Diagnostic unreadableDiagnostic(const UnreadableFile& file, bool strict) {
  static constexpr const char* kWhat[] = {"source file", "list file", "datatype file", "keep file",
                                          "module-definition file"};
  Diagnostic d;
  d.rule = kUnreadableRule;
  d.error = strict;
  d.file = file.includer;
  d.line = file.includerLine;
  d.message = concat({"cannot open ", file.includer.empty() ? kWhat[file.kind] : "include file",
                      " ", quoted(file.name)});
  return d;
}

std::vector<Diagnostic> diagnosticsOf(const Findings& findings) {
  std::vector<Diagnostic> all;
  for (const ReportItem& item : findings.items) {
    if (!item.kept) all.push_back(itemDiagnostic(item));
  }
  for (const UnreadableFile& file : findings.unreadable)
    all.push_back(unreadableDiagnostic(file, findings.strict));
  for (const StaleSuppression& stale : findings.stale) {
    Diagnostic d;
    d.rule = kStaleRule;
    d.file = stale.file;
    d.line = stale.line;
    d.message = concat({"suppression ", quoted(stale.entry), " matches nothing"});
    all.push_back(d);
  }
  return all;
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

void printMsvc(const std::vector<Diagnostic>& all, Output& out) {
  for (const Diagnostic& d : all) {
    const std::string file = d.file.empty() ? "deadsym" : d.file;
    if (d.line > 0) {
      out.print(kMsvcAt, file, d.line, severity(d), d.rule.code, d.message);
    } else {
      out.print(kMsvcFile, file, severity(d), d.rule.code, d.message);
    }
  }
}

void printGnu(const std::vector<Diagnostic>& all, Output& out) {
  for (const Diagnostic& d : all) {
    const std::string file = d.file.empty() ? "deadsym" : d.file;
    if (d.line > 0) {
      out.print(kGnuAt, file, d.line, severity(d), d.message, d.rule.code);
    } else {
      out.print(kGnuFile, file, severity(d), d.message, d.rule.code);
    }
  }
}

void printGithub(const std::vector<Diagnostic>& all, Output& out) {
  for (const Diagnostic& d : all) {
    const std::string title = workflowProperty(concat({d.rule.code, " ", d.rule.title}));
    const std::string message = workflowData(d.message);
    if (d.file.empty()) {
      out.print(kGithubRun, severity(d), title, message);
    } else if (d.line > 0) {
      out.print(kGithubAt, severity(d), workflowProperty(d.file), d.line, title, message);
    } else {
      out.print(kGithubFile, severity(d), workflowProperty(d.file), title, message);
    }
  }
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

void printJson(const Findings& findings, Output& out) {
  std::string json = "{\"version\":" + jsonString(kVersion);
  const int64_t reported = reportedCount(findings);
  json += ",\"totals\":{\"items\":" + std::to_string(reported) +
          ",\"kept\":" + std::to_string(findings.kept) +
          ",\"unreadable\":" + std::to_string(findings.unreadable.size()) +
          ",\"staleSuppressions\":" + std::to_string(findings.stale.size()) +
          ",\"lines\":" + std::to_string(findings.totalLines) + "}";
  json += ",\"items\":[";
  bool first = true;
  for (const ReportItem& item : findings.items) {
    if (item.kept) continue;
    json += first ? "" : ",";
    first = false;
    json +=
        "{\"file\":" + jsonString(item.file) + ",\"line\":" + std::to_string(item.line) +
        ",\"kind\":\"" + kindName(item.kind) + "\",\"name\":" + jsonString(item.name) +
        ",\"procedure\":" + (item.kind == ItemKind::kLocal ? jsonString(item.procedure) : "null") +
        "}";
  }
  json += "],\"unreadable\":[";
  first = true;
  for (const UnreadableFile& file : findings.unreadable) {
    json += first ? "" : ",";
    first = false;
    static constexpr const char* kKinds[] = {"source", "list", "datatypes", "keep", "exports"};
    json += "{\"file\":" + jsonString(file.name) + ",\"kind\":\"" + kKinds[file.kind] + "\"";
    if (!file.includer.empty()) {
      json += ",\"includedBy\":" + jsonString(file.includer) +
              ",\"line\":" + std::to_string(file.includerLine);
    }
    json += "}";
  }
  json += "],\"staleSuppressions\":[";
  first = true;
  for (const StaleSuppression& stale : findings.stale) {
    json += first ? "" : ",";
    first = false;
    json += "{\"file\":" + jsonString(stale.file) + ",\"line\":" + std::to_string(stale.line) +
            ",\"entry\":" + jsonString(stale.entry) + "}";
  }
  json += "]}\n";
  out.print(kText, json);
}

void printSarif(const std::vector<Diagnostic>& all, Output& out) {
  std::string sarif =
      "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
      "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"deadsym\",\"version\":" +
      jsonString(kVersion) + ",\"semanticVersion\":" + jsonString(kVersion) + ",\"rules\":[";
  for (size_t i = 0; i < std::size(kRules); ++i) {
    sarif += (i == 0 ? "" : ",");
    sarif += "{\"id\":\"" + std::string(kRules[i].code) +
             "\",\"name\":" + jsonString(kRules[i].title) +
             ",\"shortDescription\":{\"text\":" + jsonString(kRules[i].title) + "}}";
  }
  sarif += "]}},\"results\":[";
  for (size_t i = 0; i < all.size(); ++i) {
    const Diagnostic& d = all[i];
    size_t ruleIndex = 0;
    while (std::string_view(kRules[ruleIndex].code) != d.rule.code)
      ++ruleIndex;
    sarif += (i == 0 ? "" : ",");
    sarif += "{\"ruleId\":\"" + std::string(d.rule.code) +
             "\",\"ruleIndex\":" + std::to_string(ruleIndex) + ",\"level\":\"" + severity(d) +
             "\",\"message\":{\"text\":" + jsonString(d.message) + "}";
    if (!d.file.empty()) {
      sarif += ",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":" +
               jsonString(uriReference(d.file)) + "}";
      if (d.line > 0) sarif += ",\"region\":{\"startLine\":" + std::to_string(d.line) + "}";
      sarif += "}}]";
    }
    sarif += "}";
  }
  sarif += "]}]}\n";
  out.print(kText, sarif);
}

// The length of the valid UTF-8 sequence that starts `text`, or 0.
size_t utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
      (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
    return 0;
  }
  return length;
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

}  // namespace

std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, ReportFormat> kNames[] = {
      {"text", ReportFormat::kText},   {"msvc", ReportFormat::kMsvc},
      {"gnu", ReportFormat::kGnu},     {"json", ReportFormat::kJson},
      {"sarif", ReportFormat::kSarif}, {"github", ReportFormat::kGithub}};
  for (const auto& [known, format] : kNames) {
    if (name == known) return format;
  }
  return std::nullopt;
}

void printDiagnostics(const Findings& findings, ReportFormat format, Output& out) {
  switch (format) {
    case ReportFormat::kText:
      break;
    case ReportFormat::kMsvc:
      printMsvc(diagnosticsOf(findings), out);
      break;
    case ReportFormat::kGnu:
      printGnu(diagnosticsOf(findings), out);
      break;
    case ReportFormat::kJson:
      printJson(findings, out);
      break;
    case ReportFormat::kSarif:
      printSarif(diagnosticsOf(findings), out);
      break;
    case ReportFormat::kGithub:
      printGithub(diagnosticsOf(findings), out);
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

// A relative URI reference for a file name: '\' becomes '/', and every byte but the unreserved
// ones and '/' is percent-encoded (a ':' too, so that 'C:' is no scheme).
std::string uriReference(std::string_view path) {
  std::string slashes(path);
  for (char& c : slashes) {
    if (c == '\\') c = '/';
  }
  return percentEncoded(slashes,
                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/");
}

// Workflow commands escape '%', CR and LF in their data, and ':' and ',' too in properties.
std::string workflowData(std::string_view text) {
  return replaced(text, {{'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}});
}

std::string workflowProperty(std::string_view text) {
  return replaced(text, {{'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}, {':', "%3A"}, {',', "%2C"}});
}

}  // namespace deadsym
