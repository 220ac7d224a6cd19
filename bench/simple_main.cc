// deadsym with every symbol tested against every line instead of the name indexes, and every
// pass reading every file: the same output, slower. The benchmark compares the two outputs byte for
// byte.
#include <cstdio>

#include "driver/exit_status.h"
#include "driver/run.h"
#include "text/output.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  deadsym::Output out(stdout);
  deadsym::RunOptions options;
  options.matching.testEveryRecord = true;
  options.readEveryPass = true;
  const int64_t result = deadsym::runDeadsym(argc, argv, out, options);
  out.flush();
  return deadsym::exitStatusFor(result);
}
