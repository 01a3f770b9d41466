#pragma once

#include "tracer/src/ShapeTracer.h"

namespace vtracer {

// Clears the specks of a one-bit picture, pieces smaller than `speckle`
// pixels in both width and height, and fills holes as small: a one-pixel line
// is long, so it is a shape and stays.
void removeSpecks(BitMask& mask, int speckle);

}  // namespace vtracer
