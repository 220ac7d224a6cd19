// Random texts over a small alphabet, for the tests that check a fast matcher against a plain
// one: few letters make names nest, overlap and differ by case only; and random assembly
// sources, for the tests that check a run that repeats readings against one that reads.
#ifndef DEADSYM_TESTS_SUPPORT_RANDOM_TEXT_H_
#define DEADSYM_TESTS_SUPPORT_RANDOM_TEXT_H_

#include <random>
#include <string>
#include <vector>

namespace deadsym {

// One to `maxLength` characters drawn from `alphabet`.
inline std::string randomText(std::mt19937& random, const std::string& alphabet, size_t maxLength) {
  std::string text(1 + random() % maxLength, ' ');
  for (char& c : text)
    c = alphabet[random() % alphabet.size()];
  return text;
}

// `count` random lines of an assembly source: declarations, uses, procedures, locals,
// structures, aliases, macros and anonymous labels over a few names that end others ('Alpha' in
// 'xAlpha'), differ only in case, or are datatypes in some files; and `includeLine`, where not
// empty, among them.
inline std::string randomSourceLines(std::mt19937& random, size_t count,
                                     const std::string& includeLine = {}) {
  static const std::vector<std::string> kNames = {
      "Alpha", "beta", "HWND", "LPX", "POINTZ", "x", "xAlpha", "ALPHA", "Beta_2", "longer_name_x"};
  const auto name = [&] { return kNames[random() % kNames.size()]; };
  std::string text;
  for (size_t l = 0; l < count; ++l) {
    switch (random() % (includeLine.empty() ? 20 : 21)) {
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
        text += includeLine + "\n";
        break;
    }
  }
  return text;
}

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_RANDOM_TEXT_H_
