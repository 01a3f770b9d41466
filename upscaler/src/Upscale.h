#pragma once
// One run: read the PNG, enlarge it four times tile by tile, stream the
// result into a PNG that replaces the destination only when complete.

#include <cstdint>
#include <functional>
#include <string>

#include "upscaler/src/Precision.h"
#include "upscaler/src/Result.h"
#include "upscaler/src/RrdbNet.h"

namespace velmora::upscale {

struct UpscaleSettings {
    int tile = 0;  // window size without context; 0 chooses by memory
    // Context on each side of a window. The network's reach is wide: on a
    // noisy 256-pixel picture cut into 128-pixel tiles, tiled and whole
    // results differ by up to 49 levels with 32 pixels of context, 10 with
    // 64 and 1 with 96; on a drawn picture 11 with 32 and 1 with 64.
    int pad = 96;
    // Picture edge pixels repeated beyond its border, at most `pad`.
    int edge = 12;
    Precision precision = Precision::fp32;
    bool verbose = false;  // lists oneDNN's implementations on standard error
};

// Upper bound of what a run may use, weights and pictures included; the
// process stays within 1.5 GiB.
constexpr std::int64_t kMemoryBudget = std::int64_t(1400) << 20;
// Largest tile considered, and the side of the pieces the enlarging steps
// run over.
constexpr int kLargestTile = 1024;
constexpr int kPiece = 96;

// The tile whose run does the least work within kMemoryBudget; at least 16.
int choose_tile(const RrdbNet& net, int width, int height, int channels, int pad, int edge,
                Precision precision = Precision::fp32);

// `progress` receives per cent done after each tile.
Result<void> upscale_png(const RrdbNet& net, const std::string& input, const std::string& output,
                         const UpscaleSettings& settings, const std::function<void(double)>& progress);

}  // namespace velmora::upscale
