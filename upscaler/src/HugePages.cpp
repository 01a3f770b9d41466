#include "upscaler/src/HugePages.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace velmora::upscale {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";

}  // namespace

void relaunch_with_huge_pages(char** argv) {
    const char* current = std::getenv(kTunables);
    std::string tunables = current ? current : "";
    // Whatever the caller chose for the setting stands, and a second start
    // sees it too, so this never loops.
    if (tunables.find("glibc.malloc.hugetlb=") != std::string::npos) return;
    tunables += tunables.empty() ? kHugePages : std::string(":") + kHugePages;
    if (setenv(kTunables, tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: run as we are, without leaving the setting for children.
    if (current)
        setenv(kTunables, current, 1);
    else
        unsetenv(kTunables);
}

}  // namespace velmora::upscale
