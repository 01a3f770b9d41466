#pragma once

#include <string>

#include "tracer/src/RgbaImage.h"
#include "tracer/src/TraceOptions.h"

namespace vtracer {

struct TraceResult {
    bool ok = false;
    std::string svg;    // the whole document when ok
    std::string error;  // one line when not ok
    int paths = 0;
};

// Traces a picture into an SVG document.
TraceResult trace(const RgbaImage& image, const TraceOptions& options);

// The command: reads options.input, traces it and writes options.output whole.
// Returns the process exit status; errors go to `error`.
int run(const TraceOptions& options, std::string& error);

}  // namespace vtracer
