// The example project shaped like a real MASM code base (modules in sub-folders that include
// files relative to themselves, CR LF, mixed case, '\' in names, a '\masm32\include\...' header
// under --root, one header included by every module and also listed, a COMMENT block, a macro
// with LOCALs), read plainly and with --masm; and the small example project in every report
// format. Whole outputs against the expected ones.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_binary.h"

namespace deadsym {
namespace {

std::string expected(const std::string& name) {
  std::ifstream in(std::filesystem::path(toolUnderTest().golden) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MasmProject, PlainAndMasmReadings) {
  ASSERT_FALSE(toolUnderTest().examples.empty()) << "--examples=DIR must name the examples";
  const auto project = std::filesystem::path(toolUnderTest().examples) / "win32app";
  const RunResult masm = runBinary(project, {"--masm", "--root=sdk", "@app.lst"});
  EXPECT_EQ(masm.status, 5);
  EXPECT_EQ(countOf(masm.output, "\n FILE: "), 5u);
  if (!toolUnderTest().runner.empty()) {
    // On Windows 'src\main.asm' opens as written, so the names in the output differ.
    return;
  }
  ASSERT_FALSE(toolUnderTest().golden.empty()) << "--golden=DIR must name the expected outputs";
  EXPECT_EQ(masm.output, expected("win32app_masm.txt"));
  // The plain reading opens names exactly as written: 'src\main.asm' is no name on POSIX
  // systems, and the includes are not looked up.
  const RunResult plain = runBinary(project, {"@app.lst"});
  EXPECT_EQ(plain.output, expected("win32app_plain.txt"));
  EXPECT_EQ(plain.status, 6);
}

TEST(Formats, ExampleProjectInEveryFormat) {
  ASSERT_FALSE(toolUnderTest().examples.empty()) << "--examples=DIR must name the examples";
  ASSERT_FALSE(toolUnderTest().golden.empty()) << "--golden=DIR must name the expected outputs";
  for (const char* format : {"msvc", "gnu", "json", "sarif", "github"}) {
    const RunResult run =
        runBinary(toolUnderTest().examples, {std::string("--format=") + format, "@project.lst"});
    EXPECT_EQ(run.output, expected(std::string("examples.") + format)) << format;
    EXPECT_EQ(run.status, 5) << format;
  }
  const RunResult quiet = runBinary(toolUnderTest().examples, {"--quiet", "@project.lst"});
  EXPECT_EQ(quiet.output, expected("examples.quiet"));
}

}  // namespace
}  // namespace deadsym
