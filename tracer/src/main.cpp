// vtracer: turns a bitmap into an SVG of filled paths.
#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#include "tracer/src/TraceOptions.h"
#include "tracer/src/Tracer.h"

int main(int argc, char** argv) {
    // Every layer needs a few picture-sized buffers for a moment; served from
    // the heap instead of fresh mappings, they skip a page fault per page.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = vtracer::parseArguments(args, error);
    if (!options) {
        std::fprintf(stderr, "vtracer: %s\n", error.c_str());
        return 2;
    }
    const int status = vtracer::run(*options, error);
    if (status != 0) std::fprintf(stderr, "vtracer: %s\n", error.c_str());
    return status;
}
