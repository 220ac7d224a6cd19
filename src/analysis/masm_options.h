// How a run reads sources beyond the plain textual rules: the way the assembler and a MASM
// programmer read them. Off unless a "--" switch asks for it.
#ifndef DEADSYM_ANALYSIS_MASM_OPTIONS_H_
#define DEADSYM_ANALYSIS_MASM_OPTIONS_H_

#include <string>
#include <vector>

namespace deadsym {

struct MasmOptions {
  // --masm: LOCAL items, anonymous labels, names delimited on both sides, COMMENT blocks,
  // macro bodies, continuation lines, TYPEDEF and TEXTEQU types.
  bool names = false;
  // --masm, --include-dir, --root: includes looked up as the assembler does, and every file
  // read once a pass.
  bool includes = false;
  std::vector<std::string> includeDirs;      // --include-dir, in the order given
  std::string root;                          // --root: where '\masm32\...' names are found
  std::vector<std::string> environmentDirs;  // the folders of the INCLUDE variable
};

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_MASM_OPTIONS_H_
