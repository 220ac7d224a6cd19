/*
 * Builds the exact strings a run prints: pass headings, the "Processing file" line and the closing
 * report. Each piece starts with its own line feed, so pieces concatenate into a whole expected
 * output. countOf counts a substring for tests that check only how often something appears.
 */
#include "support/expected.h"

namespace deadsym {
namespace {

// The 66-dash rule goes above and below each report heading.
const std::string kDashes(66, '-');

}  // namespace

std::string fourPasses(const std::vector<std::string>& perPass) {
  std::string text;
  for (size_t pass = 0; pass < perPass.size(); ++pass) {
    // Headings count from 1 and always say "of 4", however many entries are given: two entries
    // give only "Pass 1 of 4" and "Pass 2 of 4".
    text += "\n ==== Pass " + std::to_string(pass + 1) + " of 4" + perPass[pass];
  }
  return text;
}

std::string fourPasses(const std::string& eachPass) {
  return fourPasses({eachPass, eachPass, eachPass, eachPass});
}

std::string processing(const std::string& name) {
  return "\n Processing file: " + name;
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  // The search restarts one past each match rather than past its end, so overlaps count: "aa"
  // occurs 3 times in "aaaa". An empty `what` matches at every position from 0 to the size, so it
  // counts size + 1.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

std::string totalAndReport(long long totalLines, const std::vector<std::string>& procsAndLabels,
                           const std::vector<std::string>& variables) {
  std::string text = "\nTotal lines: " + std::to_string(totalLines) + "\n";
  text += "\n" + kDashes + "\n UNREFERENCED PROCEDURES/LABELS\n" + kDashes;
  for (const auto& item : procsAndLabels)
    text += "\n" + item;
  text += "\n" + kDashes + "\n UNREFERENCED VARIABLES\n" + kDashes;
  for (const auto& item : variables)
    text += "\n" + item;
  // The total adds both lists: two procedures or labels and one variable give 3.
  text += "\n\n Total unreferenced variables, procedures, and labels: " +
          std::to_string(procsAndLabels.size() + variables.size()) + "\n All done.\n";
  return text;
}

}  // namespace deadsym
