#pragma once

#include "tracer/src/RgbaImage.h"

namespace vtracer {

// Evens out compression noise before colours are clustered: each opaque pixel
// becomes the mean of the opaque pixels near it (two along the row, then two
// along the column) whose colour lies within `tolerance` of its own. Edges
// between colours further apart than that stay as sharp as they were; alpha
// is kept.
RgbaImage smoothNoise(const RgbaImage& image, int tolerance);

}  // namespace vtracer
