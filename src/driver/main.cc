#include <cstdio>

#include "driver/exit_status.h"
#include "driver/run.h"
#include "text/output.h"

int main(int argc, char** argv) {
  // Fully buffered: a verbose run prints a line for every reference it finds.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  deadsym::Output out(stdout);
  const int64_t result = deadsym::runDeadsym(argc, argv, out);
  out.flush();
  return deadsym::exitStatusFor(result);
}
