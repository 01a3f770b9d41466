#include "Velmora/platform/HeapPolicy.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmora {

namespace {

constexpr const char* tunablesVariable = "GLIBC_TUNABLES";
constexpr const char* hugePages = "glibc.malloc.hugetlb=1";
// The user's GLIBC_TUNABLES across the restart: "=value", or empty when
// there was none. Its presence also marks the restarted program.
constexpr const char* savedVariable = "VELMORA_USER_GLIBC_TUNABLES";

void restore(const char* saved) {
    if (*saved == '=')
        setenv(tunablesVariable, saved + 1, 1);
    else
        unsetenv(tunablesVariable);
}

}  // namespace

void giveLargeBlocksBackWhenFreed() {
#ifdef __GLIBC__
    // Below this, blocks are rows, glyphs and small pictures that the heap
    // serves faster than fresh pages would.
    constexpr int kThreshold = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
#endif
}

void restartWithHugePages(char** argv) {
#ifdef __GLIBC__
    if (const char* saved = std::getenv(savedVariable)) {
        // Restarted: glibc has read the setting, the tools started from here
        // see the user's own.
        restore(std::string(saved).c_str());
        unsetenv(savedVariable);
        return;
    }
    const char* current = std::getenv(tunablesVariable);
    if (current && std::strstr(current, "glibc.malloc.hugetlb")) return;
    const std::string saved = current ? std::string("=") + current : std::string();
    const std::string tunables = current && *current ? std::string(current) + ":" + hugePages : hugePages;
    if (setenv(savedVariable, saved.c_str(), 1) != 0 || setenv(tunablesVariable, tunables.c_str(), 1) != 0) {
        unsetenv(savedVariable);
        restore(saved.c_str());
        return;
    }
    execv("/proc/self/exe", argv);
    unsetenv(savedVariable);
    restore(saved.c_str());
#else
    (void)argv;
#endif
}

}  // namespace velmora
