#pragma once

#include "Velmora/Basics/PrintPreset.h"

#include <optional>

namespace velmora {

namespace Limits {

// The size a source of this pixel size can fill, bleed included, without the
// upscaler: the presets are tried from the banner down to A4 and the first
// that fits wins (A1 and the banner need fewer pixels than A2). nullopt when
// none fits.
std::optional<PrintPreset> largestPrint(int width, int height);

}  // namespace Limits

}  // namespace velmora
