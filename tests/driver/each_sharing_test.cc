// Under --each a header that several programs include is read once a pass for all of them where
// their readings go alike. Random programs and headers, whose readings depend on where the
// includer left pass 3, on the programs' datatypes and on names that end or hold others, must
// report what a run that reads every file in every pass reports.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/run_in_process.h"
#include "text/file_system.h"

namespace deadsym {
namespace {

std::string randomLines(std::mt19937& random, size_t count, bool includes) {
  // Names that end others ('Alpha' in 'xAlpha'), differ only in case, or are datatypes in
  // some programs.
  static const std::vector<std::string> kNames = {
      "Alpha", "beta", "HWND", "LPX", "POINTZ", "x", "xAlpha", "ALPHA", "Beta_2", "longer_name_x"};
  const auto name = [&] { return kNames[random() % kNames.size()]; };
  std::string text;
  for (size_t l = 0; l < count; ++l) {
    switch (random() % (includes ? 21 : 20)) {
      case 0:
        text += name() + " dd 0\n";
        break;
      case 1:
        text += name() + " " + name() + " 0\n";
        break;
      case 2:
        text += "HWND equ <DWORD>\n";
        break;
      case 3:
        text += "LPX equ <" + name() + ">\n";
        break;
      case 4:
        text += "HWND TYPEDEF DWORD\n";
        break;
      case 5:
        text += "LPX TEXTEQU <" + name() + ">\n";
        break;
      case 6:
        text += name() + " PROC\n";
        break;
      case 7:
        text += name() + " ENDP\n";
        break;
      case 8:
        text += "  LOCAL " + name() + ":DWORD, " + name() + ":" + name() + "\n";
        break;
      case 9:
        text += name() + ":\n";
        break;
      case 10:
        text += "  mov eax, " + name() + "\n";
        break;
      case 11:
        text += "  call " + name() + "\n";
        break;
      case 12:
        text += "POINTZ STRUCT\n";
        break;
      case 13:
        text += "POINTZ ENDS\n";
        break;
      case 14:
        text += "  " + name() + " dd ?\n";
        break;
      case 15:
        text += "@@:\n";
        break;
      case 16:
        text += "  jmp @F\n";
        break;
      case 17:
        text += name() + " MACRO " + name() + "\n  mov eax, " + name() + "\nENDM\n";
        break;
      case 18:
        text += "  lea eax, [" + name() + "+4]\n";
        break;
      case 19:
        text += name() + " STRUCT\n  f dd ?\n" + name() + " ENDS\n";
        break;
      default:
        text += "include h2.inc\n";
        break;
    }
  }
  return text;
}

TEST(Each, SharingReportsWhatReadingEveryFileReports) {
  std::mt19937 random(4242);
  int differing = 0;
  PathStats shared;
  for (int round = 0; round < 3000; ++round) {
    MemoryFileSystem files;
    std::map<std::string, std::string> texts;
    texts["h1.inc"] = randomLines(random, 3 + random() % 8, true);
    texts["h2.inc"] = randomLines(random, 2 + random() % 6, false);
    std::vector<std::string> args = {"--quiet"};
    if (round % 2 == 1) args.emplace_back("--masm");
    args.emplace_back("--each");
    const int programs = 2 + static_cast<int>(random() % 4);
    for (int p = 0; p < programs; ++p) {
      const std::string name = "p" + std::to_string(p) + "/m.asm";
      std::string text = randomLines(random, random() % 4, false);
      text += random() % 3 == 0 ? "include h2.inc\n" : "include h1.inc\n";
      text += randomLines(random, random() % 4, false);
      if (random() % 2 == 0) text += "include h1.inc\n" + randomLines(random, random() % 3, false);
      texts[name] = text;
      args.push_back(name);
    }
    for (const auto& [name, text] : texts)
      files.add(name, text);
    const RunResult sharing = runInMemory(files, args);
    const RunResult reading = runInMemory(files, args, MatchingOptions{.testEveryRecord = true});
    shared.passOneShared += sharing.stats.passOneShared;
    shared.passTwoShared += sharing.stats.passTwoShared;
    shared.passThreeShared += sharing.stats.passThreeShared;
    shared.passFourShared += sharing.stats.passFourShared;
    if (sharing.output != reading.output && ++differing <= 3) {
      std::string dump;
      for (const std::string& arg : args)
        dump += arg + " ";
      for (const auto& [name, text] : texts)
        dump += "\n--- " + name + "\n" + text;
      ADD_FAILURE() << "round " << round << ": " << dump << "=== sharing\n"
                    << sharing.output << "=== reading every file\n"
                    << reading.output;
    }
  }
  EXPECT_EQ(differing, 0);
  // The rounds took every way of sharing a header's reading.
  EXPECT_GT(shared.passOneShared, 0);
  EXPECT_GT(shared.passTwoShared, 0);
  EXPECT_GT(shared.passThreeShared, 0);
  EXPECT_GT(shared.passFourShared, 0);
}

}  // namespace
}  // namespace deadsym
