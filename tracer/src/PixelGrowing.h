#pragma once

#include <vector>

#include "tracer/src/Partition.h"
#include "tracer/src/RgbaImage.h"

namespace vtracer {

// Hands the pixels of the patches marked in `folded` to the patches around
// them: seeded region growing from the kept patches' edges, nearest colour
// (pixel against patch mean) first, so that every patch stays in one piece.
// Pixels no kept patch reaches stay where they were. The patches keep their
// colours; their extents grow.
void handOverPixels(Partition& part, const RgbaImage& image, const std::vector<char>& folded);

}  // namespace vtracer
