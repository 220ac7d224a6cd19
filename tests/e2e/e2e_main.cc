// The end-to-end tests take the executable to run from their command line:
//   deadsym_e2e_tests --binary=PATH [--runner=PATH] [--examples=DIR] [--golden=DIR]
//                     [gtest flags]
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "support/run_binary.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  deadsym::ToolUnderTest& tool = deadsym::toolUnderTest();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    for (auto [flag, value] : {std::pair{std::string_view("--binary="), &tool.binary},
                               std::pair{std::string_view("--runner="), &tool.runner},
                               std::pair{std::string_view("--examples="), &tool.examples},
                               std::pair{std::string_view("--golden="), &tool.golden}}) {
      if (arg.substr(0, flag.size()) == flag) *value = arg.substr(flag.size());
    }
  }
  return RUN_ALL_TESTS();
}
