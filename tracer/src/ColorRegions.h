#pragma once

#include <cstdint>
#include <vector>

#include "tracer/src/RgbaImage.h"

namespace vtracer {

// A connected patch of similar colour, after quantisation, merging and
// speckle removal.
struct Region {
    uint8_t r = 0, g = 0, b = 0;                 // mean colour of its pixels
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // inclusive bounding box
    long long pixelCount = 0;
};

struct RegionMap {
    int width = 0;
    int height = 0;
    std::vector<int32_t> labels;  // region index per pixel, -1 where transparent
    std::vector<Region> regions;
};

struct ClusterSettings {
    int colorPrecision = 6;  // significant bits kept per channel
    int gradientStep = 16;   // neighbours whose mean colours are closer merge
    int filterSpeckle = 4;   // regions smaller than this on both sides merge into a neighbour
};

// Pixels with alpha below this are transparent and belong to no region.
inline constexpr int kOpaqueAlpha = 128;

RegionMap clusterColors(const RgbaImage& image, const ClusterSettings& settings);

}  // namespace vtracer
