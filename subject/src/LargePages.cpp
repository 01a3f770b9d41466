#include "subject/src/LargePages.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace velmora::subject {

namespace {

// Huge pages for the allocator's heap and mappings; buffers up to 32 MiB (the
// largest weight tensor is under 10 MiB) from the heap, which is not trimmed,
// so memory freed after parsing is reused without faulting it in again.
constexpr const char* kTunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=4294967296";
constexpr const char* kVariable = "GLIBC_TUNABLES";

}  // namespace

void restartWithLargePages(char** argv) {
    const char* current = std::getenv(kVariable);
    // Already restarted (or set by whoever started us): never loop.
    if (current && std::strstr(current, "glibc.malloc.hugetlb")) return;
    const std::string tunables = current && *current ? std::string(current) + ":" + kTunables : kTunables;
    if (setenv(kVariable, tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Not restarted: run as we are, with the environment as it was.
    if (current)
        setenv(kVariable, current, 1);
    else
        unsetenv(kVariable);
}

}  // namespace velmora::subject
