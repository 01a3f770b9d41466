#pragma once
// The four ICC rendering intents, numbered as in profile headers.

#include <cstdint>

namespace cms {

enum class RenderingIntent : uint8_t {
    Perceptual = 0,
    RelativeColorimetric = 1,
    Saturation = 2,
    AbsoluteColorimetric = 3,
};

// Which AToB/BToA tag (0, 1 or 2) an intent reads; absolute colorimetric
// shares the relative tag and scales the white afterwards.
constexpr int lut_tag_index(RenderingIntent intent) {
    switch (intent) {
        case RenderingIntent::Perceptual: return 0;
        case RenderingIntent::Saturation: return 2;
        case RenderingIntent::RelativeColorimetric:
        case RenderingIntent::AbsoluteColorimetric: return 1;
    }
    return 1;
}

}  // namespace cms
