/*
 * Computes the expected whole-picture result of the upscale program. The colour channels go
 * through reference_rrdbnet on an edge-padded copy and are cropped back. A fourth channel, when
 * present, is enlarged bicubically from the source alpha.
 */
#include "ReferenceUpscale.h"

#include <algorithm>
#include <cmath>

namespace velmora::upscale::testing {
namespace {

// Positions outside the picture clamp to the nearest edge pixel, and only bytes 0–2 of each pixel
// are read.
Planes padded(const Picture& picture, int pad) {
    const int h = picture.height + 2 * pad, w = picture.width + 2 * pad;
    Planes p{3, h, w, std::vector<float>(std::size_t(3) * h * w)};
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* px =
                    picture.at(std::clamp(x - pad, 0, picture.width - 1), std::clamp(y - pad, 0, picture.height - 1));
                p.at(c, y, x) = float(px[c]) / 255.0f;
            }
    return p;
}

// Rounds to the nearest level: 0.5 gives 127.5 + 0.5, which floors to 128.
std::uint8_t level(float v) { return std::uint8_t(std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)); }

// The kernel is 1 at t = 0, 0 at t = 1 and 0.59375 at t = 0.5. It is negative between 1 and 2,
// which is why the sum is clamped.
double keys(double t) {
    const double a = -0.75;
    t = std::fabs(t);
    if (t <= 1) return (a + 2) * t * t * t - (a + 3) * t * t + 1;
    if (t < 2) return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
    return 0;
}

std::uint8_t bicubic_alpha(const Picture& picture, int ox, int oy) {
    // Maps output pixel centres to source coordinates: ox = 0 gives 0.5/4 − 0.5 = −0.375, so taps
    // −2 to 1 are read, clamped to the edge.
    const double sx = (ox + 0.5) / 4 - 0.5, sy = (oy + 0.5) / 4 - 0.5;
    double sum = 0;
    for (int y = int(std::floor(sy)) - 1; y <= int(std::floor(sy)) + 2; ++y)
        for (int x = int(std::floor(sx)) - 1; x <= int(std::floor(sx)) + 2; ++x)
            sum += keys(sx - x) * keys(sy - y) *
                   picture.at(std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1))[3];
    return std::uint8_t(std::floor(std::clamp(sum, 0.0, 255.0) + 0.5));
}

}  // namespace

Picture reference_upscale(const RrdbNet& net, const Picture& picture, int pad) {
    Picture out{4 * picture.width, 4 * picture.height, picture.channels, {}};
    out.pixels.resize(std::size_t(out.width) * out.height * out.channels);
    // The network's output for the padded picture extends 4·pad beyond the picture on each side;
    // offsetting by 4·pad keeps only the picture's own area.
    const Planes colour = reference_rrdbnet(net, padded(picture, pad));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* px = out.pixels.data() + (std::size_t(y) * out.width + x) * out.channels;
            const int sy = y + 4 * pad, sx = x + 4 * pad;
            for (int c = 0; c < 3; ++c) px[c] = level(colour.at(c, sy, sx));
            if (picture.channels == 4) px[3] = bicubic_alpha(picture, x, y);
        }
    return out;
}

}  // namespace velmora::upscale::testing
