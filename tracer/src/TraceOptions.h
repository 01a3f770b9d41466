#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vtracer {

enum class CurveMode { spline, polygon, none };
enum class ColorMode { color, bw };

struct TraceOptions {
    std::string input;
    std::string output;
    CurveMode mode = CurveMode::spline;
    ColorMode colorMode = ColorMode::color;
    int colorPrecision = 6;  // significant bits kept per channel, 1..8
    int filterSpeckle = 4;   // patches smaller than this on both sides are dropped
    int gradientStep = 16;   // neighbouring clusters closer than this merge
};

// Parses the arguments after the program name. On failure returns nothing and
// sets `error` to a one-line explanation.
std::optional<TraceOptions> parseArguments(const std::vector<std::string>& args, std::string& error);

}  // namespace vtracer
