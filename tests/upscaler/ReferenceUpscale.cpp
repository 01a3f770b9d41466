#include "ReferenceUpscale.h"

#include <algorithm>
#include <cmath>

namespace velmora::upscale::testing {
namespace {

Planes padded(const Picture& picture, int pad, int channel) {
    const int h = picture.height + 2 * pad, w = picture.width + 2 * pad;
    Planes p{3, h, w, std::vector<float>(std::size_t(3) * h * w)};
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* px =
                    picture.at(std::clamp(x - pad, 0, picture.width - 1), std::clamp(y - pad, 0, picture.height - 1));
                p.at(c, y, x) = float(px[channel < 0 ? c : channel]) / 255.0f;
            }
    return p;
}

std::uint8_t level(float v) { return std::uint8_t(std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)); }

}  // namespace

Picture reference_upscale(const RrdbNet& net, const Picture& picture, int pad) {
    Picture out{4 * picture.width, 4 * picture.height, picture.channels, {}};
    out.pixels.resize(std::size_t(out.width) * out.height * out.channels);
    const Planes colour = reference_rrdbnet(net, padded(picture, pad, -1));
    Planes alpha;
    if (picture.channels == 4) alpha = reference_rrdbnet(net, padded(picture, pad, 3));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* px = out.pixels.data() + (std::size_t(y) * out.width + x) * out.channels;
            const int sy = y + 4 * pad, sx = x + 4 * pad;
            for (int c = 0; c < 3; ++c) px[c] = level(colour.at(c, sy, sx));
            if (picture.channels == 4)
                px[3] = level((alpha.at(0, sy, sx) + alpha.at(1, sy, sx) + alpha.at(2, sy, sx)) / 3.0f);
        }
    return out;
}

}  // namespace velmora::upscale::testing
