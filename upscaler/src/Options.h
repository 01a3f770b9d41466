#pragma once
// The command line, in the form of the upscaler the application also ships:
// -i input -o output [-n model] [-s 4] [-m models folder] [-f png] [-t tile]
// [-p context] [--precision fp32|bf16|auto].

#include <string>
#include <vector>

#include "upscaler/src/Precision.h"
#include "upscaler/src/Result.h"

namespace velmora::upscale {

struct Options {
    std::string input;
    std::string output;
    std::string model = "realesrgan-x4plus";
    std::string models_dir;  // empty: "models" beside the executable
    int tile = 0;            // 0: chosen by memory
    int pad = -1;            // context around each tile; < 0: the default
    PrecisionChoice precision = PrecisionChoice::automatic;
    bool verbose = false;
    bool help = false;
};

Result<Options> parse_options(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace velmora::upscale
