/*
 * Turns command-line words into TraceOptions. Arguments are read as flag and value pairs: numeric
 * flags are looked up in a table of names, ranges and target fields, and the rest are matched one
 * by one. An unknown flag, a bad value or a lone trailing word stops parsing with a message. Input
 * and output are checked only after every pair is read, so the flags may come in any order, and a
 * repeated flag keeps its last value.
 */
#include "tracer/src/TraceOptions.h"

#include <charconv>

namespace vtracer {
namespace {

// Accepts only a whole decimal int within [low, high]: "12" gives 12, while "12px", "", " 3" or
// "+3" fail. `out` is written only on success.
bool parseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

std::optional<TraceOptions> parseArguments(const std::vector<std::string>& args, std::string& error) {
    TraceOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Every flag needs a following value, so a last word on its own is an error. The message
        // calls it a missing value when the word starts with a dash.
        if (i + 1 >= args.size()) {
            error = flag.rfind("-", 0) == 0 ? "missing value for " + flag : "unexpected argument " + flag;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        struct IntOption {
            const char* name;
            int low, high;
            int* target;
        };
        // The table is built inside the loop because its targets point into this call's options.
        const IntOption ints[] = {
            {"--color_precision", 1, 8, &options.colorPrecision},
            {"--filter_speckle", 0, 128, &options.filterSpeckle},
            {"--gradient_step", 0, 255, &options.gradientStep},
        };
        bool handled = false;
        for (const auto& opt : ints) {
            if (flag == opt.name) {
                if (!parseInt(value, opt.low, opt.high, *opt.target)) {
                    error = "invalid value for " + flag + ": " + value + " (expected " + std::to_string(opt.low) +
                            ".." + std::to_string(opt.high) + ")";
                    return std::nullopt;
                }
                handled = true;
            }
        }
        if (handled) continue;
        if (flag == "-i" || flag == "--input") {
            options.input = value;
        } else if (flag == "-o" || flag == "--output") {
            options.output = value;
        } else if (flag == "--mode") {
            // "pixel" is accepted as another name for none.
            if (value == "spline")
                options.mode = CurveMode::spline;
            else if (value == "polygon")
                options.mode = CurveMode::polygon;
            else if (value == "none" || value == "pixel")
                options.mode = CurveMode::none;
            else {
                error = "invalid --mode: " + value + " (spline, polygon or none)";
                return std::nullopt;
            }
        } else if (flag == "--colormode") {
            if (value == "color")
                options.colorMode = ColorMode::color;
            else if (value == "bw" || value == "binary")
                options.colorMode = ColorMode::bw;
            else {
                error = "invalid --colormode: " + value + " (color or bw)";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    // Checked only after the loop, so a lone "-i x" passes the pair checks but fails here.
    if (options.input.empty() || options.output.empty()) {
        error = "usage: vtracer -i INPUT -o OUTPUT.svg [--mode spline|polygon|none] [--colormode color|bw] "
                "[--color_precision 1-8] [--filter_speckle N] [--gradient_step N]";
        return std::nullopt;
    }
    return options;
}

}  // namespace vtracer
