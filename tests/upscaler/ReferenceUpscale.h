#pragma once
// What a whole-picture run must produce, computed with the plain network:
// the picture's edge pixels repeated `pad` pixels beyond its border, values
// v / 255 in, ⌊clamp(v, 0, 1) · 255 + 0.5⌋ out; alpha enlarged bicubically
// (Keys, a = −0.75, pixel centres aligned, edges repeated), clamped.

#include "ReferenceNetwork.h"
#include "upscaler/src/PngPicture.h"

namespace velmora::upscale::testing {

Picture reference_upscale(const RrdbNet& net, const Picture& picture, int pad);

}  // namespace velmora::upscale::testing
