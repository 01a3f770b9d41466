// vtracer: turns a bitmap into an SVG of filled paths.
#include <cstdio>
#include <string>
#include <vector>

#include "tracer/src/TraceOptions.h"
#include "tracer/src/Tracer.h"

int main(int argc, char** argv) {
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
