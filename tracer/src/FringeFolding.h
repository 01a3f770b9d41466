#pragma once

#include "tracer/src/Partition.h"
#include "tracer/src/RgbaImage.h"

namespace vtracer {

// Anti-aliasing and compression noise leave thin or small patches along the
// edges between flat colours, in colours that lie between (or next to) those
// of their neighbours. Their pixels are handed to the neighbouring flat
// patches, each pixel to the one nearest in colour, growing out from the
// patches' edges so that every patch stays in one piece. `gradientStep` is
// the merge distance of the preset: the colour tolerance grows with it.
void foldFringes(Partition& part, const RgbaImage& image, int gradientStep);

}  // namespace vtracer
