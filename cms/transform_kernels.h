#pragma once
// Fused per-pixel kernels for the two hot cases of apply_rgb8: a 3-input
// lattice and a 3×3 shaper-matrix, each with 3 or 4 outputs. Four float
// lanes carry the output channels; the arithmetic per lane is exactly that
// of the scalar path (same operations in the same order, no contraction).

#include <cstddef>
#include <cstdint>

#include "cms/transform.h"

namespace cms::detail {

// True when a fused kernel handled the pixels.
bool apply_fused(const Transform& t, const uint8_t* src, uint8_t* dst, std::size_t stride, std::size_t pixels);

}  // namespace cms::detail
