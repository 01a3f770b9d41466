#include "tracer/src/NoiseFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tracer/src/ColorRegions.h"

namespace vtracer {
namespace {

constexpr int kRadius = 2;

bool sameColour(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

bool close(const uint8_t* a, const uint8_t* b, int tolerance) {
    return b[3] >= kOpaqueAlpha && std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

// One direction of the filter: each opaque pixel becomes the mean of the
// pixels within kRadius along (dx, dy) whose colour is close to its own. Two
// passes, across and down, cost 10 looks a pixel instead of 25 for the square.
RgbaImage smoothAlong(const RgbaImage& image, int dx, int dy, int tolerance) {
    RgbaImage out = image;
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = image.at(x, y);
            if (c[3] < kOpaqueAlpha) continue;
            int sum[3] = {0, 0, 0}, count = 0;
            bool flat = true;
            for (int k = -kRadius; k <= kRadius; ++k) {
                const int nx = x + k * dx, ny = y + k * dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const uint8_t* q = image.at(nx, ny);
                flat = flat && sameColour(q, c);
                if (!close(c, q, tolerance)) continue;
                sum[0] += q[0];
                sum[1] += q[1];
                sum[2] += q[2];
                ++count;
            }
            if (flat) continue;
            uint8_t* o = &out.pixels[(size_t(y) * w + x) * 4];
            for (int k = 0; k < 3; ++k) o[k] = uint8_t((sum[k] + count / 2) / count);
        }
    }
    return out;
}

}  // namespace

RgbaImage smoothNoise(const RgbaImage& image, int tolerance) {
    return smoothAlong(smoothAlong(image, 1, 0, tolerance), 0, 1, tolerance);
}

}  // namespace vtracer
