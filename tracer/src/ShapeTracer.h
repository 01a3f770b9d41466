#pragma once

#include <string>
#include <vector>

#include "tracer/src/TraceOptions.h"

namespace vtracer {

// A one-bit picture: `filled[y * width + x]` marks the pixels to trace.
struct BitMask {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> filled;
};

struct CurveSettings {
    CurveMode mode = CurveMode::spline;
};

// Traces the filled pixels into closed outlines and returns one SVG path data
// string per shape (an outer outline with its holes), in picture coordinates
// shifted by (offsetX, offsetY). Returns false when the tracer runs out of memory.
bool traceShapes(const BitMask& mask, const CurveSettings& settings, int offsetX, int offsetY,
                 std::vector<std::string>& shapes);

}  // namespace vtracer
