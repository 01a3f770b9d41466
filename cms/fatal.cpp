/*
 * Writes the message and a newline to stderr, flushes, then aborts.
 */
#include "cms/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace cms {

void fatal(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace cms
