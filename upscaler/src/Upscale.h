#pragma once
// One run: read the PNG, enlarge it four times tile by tile, stream the
// result into a PNG that replaces the destination only when complete.

#include <cstdint>
#include <functional>
#include <string>

#include "upscaler/src/Result.h"
#include "upscaler/src/RrdbNet.h"

namespace velmora::upscale {

struct UpscaleSettings {
    int tile = 0;          // window size without context; 0 chooses by memory
    int pad = 12;          // context on each side of a window
    bool verbose = false;  // lists oneDNN's implementations on standard error
};

// Upper bound of what a run may use, weights and pictures included.
constexpr std::int64_t kMemoryBudget = std::int64_t(1280) << 20;

// The largest tile whose run stays within kMemoryBudget; at least 16.
int choose_tile(const RrdbNet& net, int width, int height, int channels, int pad);

// `progress` receives per cent done after each tile.
Result<void> upscale_png(const RrdbNet& net, const std::string& input, const std::string& output,
                         const UpscaleSettings& settings, const std::function<void(double)>& progress);

}  // namespace velmora::upscale
