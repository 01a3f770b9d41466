/*
 * Turns the argument list into Options in one pass from left to right. -h, --help and -v stand
 * alone, each other known flag takes the next argument as its value, and anything else is refused.
 * Each value is checked as it is read, so the first bad one ends parsing with its own error, and a
 * flag given twice keeps its last value. Input and output paths are required only when help was
 * not asked for.
 */
#include "upscaler/src/Options.h"

#include <charconv>

namespace velmora::upscale {

// The -s and -f values listed here are the only ones parse_options accepts.
const char* const kUsage = "usage: velmora-upscale -i input.png -o output.png [options]\n"
                           "  -n name    model name in the models folder (default realesrgan-x4plus)\n"
                           "  -s 4       scale; the model enlarges four times\n"
                           "  -m dir     models folder (default: models beside this program)\n"
                           "  -f png     output format\n"
                           "  -t size    tile size in pixels (default: chosen by memory)\n"
                           "  -p pixels  context read around each tile (default 96)\n"
                           "  --precision fp32|bf16|auto\n"
                           "             number format of the network (default auto: bf16 where the\n"
                           "             processor has bf16 units, fp32 elsewhere)\n"
                           "  -v         list the kernels the network runs on\n"
                           "  -h, --help this help\n";

namespace {

// Succeeds only when from_chars reads the whole string. "12" gives true, but "12x", "", " 12",
// "+12" and values beyond int's range give false. For "12x", `out` already holds 12 when false is
// returned.
bool parse_int(const std::string& text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

Result<Options> parse_options(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "-h" || flag == "--help") {
            options.help = true;
            continue;
        }
        if (flag == "-v") {
            options.verbose = true;
            continue;
        }
        // The flag is checked before any value is taken, so an unknown flag is reported as unknown
        // even when it is the last argument.
        if (flag != "-i" && flag != "-o" && flag != "-n" && flag != "-s" && flag != "-m" && flag != "-f" &&
            flag != "-t" && flag != "-p" && flag != "--precision")
            return Error{"unknown option \"" + flag + "\""};
        // A known flag given as the last argument has no value, so "-o" alone ends here.
        if (i + 1 >= args.size()) return Error{"option " + flag + " needs a value"};
        // The pre-increment consumes the value, so the loop's own ++i lands on the next flag.
        const std::string& value = args[++i];
        if (flag == "-i") {
            options.input = value;
        } else if (flag == "-o") {
            options.output = value;
        } else if (flag == "-n") {
            // A name must be non-empty and a single path component: "x4" passes, but "sub/x4"
            // fails.
            if (value.empty() || value.find('/') != std::string::npos) return Error{"bad model name \"" + value + "\""};
            options.model = value;
        } else if (flag == "-s") {
            // -s is checked but not stored, since 4 is the only scale and Options has no field for
            // it. The same holds for -f below.
            int scale = 0;
            if (!parse_int(value, scale) || scale != 4)
                return Error{"only scale 4 is supported, not \"" + value + "\""};
        } else if (flag == "-m") {
            options.models_dir = value;
        } else if (flag == "--precision") {
            if (value == "fp32") {
                options.precision = PrecisionChoice::fp32;
            } else if (value == "bf16") {
                options.precision = PrecisionChoice::bf16;
            } else if (value == "auto") {
                options.precision = PrecisionChoice::automatic;
            } else {
                return Error{"the precision must be fp32, bf16 or auto, not \"" + value + "\""};
            }
        } else if (flag == "-f") {
            if (value != "png") return Error{"only png output is supported, not \"" + value + "\""};
        } else if (flag == "-t") {
            // parse_int writes straight into options.tile, but a rejected value ends parsing, so
            // Options with a bad tile is never returned.
            if (!parse_int(value, options.tile) || options.tile < 16 || options.tile > 4096)
                return Error{"the tile size must be a number from 16 to 4096, not \"" + value + "\""};
        } else if (!parse_int(value, options.pad) || options.pad < 0 || options.pad > 256) {
            return Error{"the context must be a number from 0 to 256, not \"" + value + "\""};
        }
    }
    // With help, missing -i or -o is no error, so "-h" alone succeeds. An unknown flag or bad
    // value anywhere in the list still fails, because errors return inside the loop.
    if (options.help) return options;
    if (options.input.empty() || options.output.empty()) return Error{"both -i and -o are needed"};
    return options;
}

}  // namespace velmora::upscale
