#pragma once

#include <cstdint>
#include <vector>

#include "tracer/src/ColorRegions.h"
#include "tracer/src/ShapeTracer.h"

namespace vtracer {

// Region indices in painting order, background first: a region that encloses
// another has the larger box.
std::vector<int32_t> stackingOrder(const RegionMap& map);

struct Layer {
    BitMask mask;
    int offsetX = 0, offsetY = 0;  // of the mask's top left pixel in the picture
};

// What region `index` paints: its pixels, the opaque pixels it encloses, and a
// margin reaching under the regions painted after it (`rank` gives each
// region's place in the painting order). Every opaque pixel then lies deep
// inside the layer of the lowest region around it, so no seam of background
// shows between neighbours; transparent pixels stay outside every layer.
Layer stackedLayer(const RegionMap& map, const RgbaImage& image, const std::vector<int32_t>& rank, int32_t index);

}  // namespace vtracer
