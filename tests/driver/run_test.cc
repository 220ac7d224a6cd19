#include "driver/run.h"

#include <string>

#include "gtest/gtest.h"
#include "support/expected.h"
#include "support/run_in_process.h"
#include "support/temp_dir.h"

namespace deadsym {
namespace {

TEST(Run, VerboseSwitchLooksOnlyAtTheSecondCharacter) {
  TempDir dir;
  dir.write("a.asm", "Foo:\n");
  for (const char* flag : {"-v", "-V", "-vxyz", "-Verbose"}) {
    const RunResult run = runInProcess(dir, {"a.asm", flag});
    EXPECT_NE(run.output.find("\n Found label: Foo"), std::string::npos) << flag;
    EXPECT_EQ(run.status, 1);
  }
}

TEST(Run, IncludedFilesAreReadInPassOneAfterEveryEarlierName) {
  TempDir dir;
  dir.write("a.asm", "include c.inc\nx DWORD 0\n");
  dir.write("b.asm", "mov eax, x\n");
  dir.write("c.inc", "\n\n\n");
  const RunResult run = runInProcess(dir, {"a.asm", "b.asm"});
  EXPECT_EQ(run.output,
            banner() +
                fourPasses({processing("a.asm") + "\n Including file: c.inc" + processing("b.asm") +
                                processing("c.inc"),
                            processing("a.asm") + processing("b.asm") + processing("c.inc"),
                            processing("a.asm") + processing("b.asm") + processing("c.inc"),
                            processing("a.asm") + processing("b.asm") + processing("c.inc")}) +
                totalAndReport(6, {}, {}));
  EXPECT_EQ(run.status, 0);
}

TEST(Run, RunsLeaveNoDatatypesBehind) {
  TempDir dir;
  dir.write("a.asm", "P STRUCT\nP ENDS\nv P <>\n");
  dir.write("b.asm", "v P <>\n");
  EXPECT_EQ(runInProcess(dir, {"a.asm"}).status, 1);
  EXPECT_EQ(runInProcess(dir, {"b.asm"}).status, 0);
}

}  // namespace
}  // namespace deadsym
