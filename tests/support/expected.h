// Builders for the exact output of a run, so that tests compare whole outputs.
#ifndef DEADSYM_TESTS_SUPPORT_EXPECTED_H_
#define DEADSYM_TESTS_SUPPORT_EXPECTED_H_

#include <string>
#include <vector>

namespace deadsym {

// The four pass headings, each followed by what that pass printed.
std::string fourPasses(const std::vector<std::string>& perPass);

// The same text after each of the four pass headings.
std::string fourPasses(const std::string& eachPass);

std::string processing(const std::string& name);

// How many times `what` occurs in `text`, overlapping occurrences included.
size_t countOf(const std::string& text, const std::string& what);

// "Total lines", the report with the given item lines (each without its leading line feed)
// under its two headings, the total and the closing line.
std::string totalAndReport(long long totalLines, const std::vector<std::string>& procsAndLabels,
                           const std::vector<std::string>& variables);

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_EXPECTED_H_
