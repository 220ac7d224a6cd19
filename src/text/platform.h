// The few calls that differ between Windows and POSIX systems, one function each.
#ifndef DEADSYM_TEXT_PLATFORM_H_
#define DEADSYM_TEXT_PLATFORM_H_

#include <cstdio>
#include <string>

namespace deadsym {

// Opens `name` for binary reading, with the stream's own buffering off (the caller reads
// through a large buffer of its own). Null when the file cannot be opened or is a directory.
FILE* openForReading(const std::string& name);

}  // namespace deadsym

#endif  // DEADSYM_TEXT_PLATFORM_H_
