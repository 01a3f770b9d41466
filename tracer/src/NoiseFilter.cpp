#include "tracer/src/NoiseFilter.h"

#include <algorithm>
#include <cstdlib>

#include "tracer/src/ColorRegions.h"

namespace vtracer {

RgbaImage smoothNoise(const RgbaImage& image, int tolerance) {
    constexpr int kRadius = 2;
    RgbaImage out = image;
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = image.at(x, y);
            if (c[3] < kOpaqueAlpha) continue;
            int sum[3] = {0, 0, 0}, count = 0;
            for (int ny = std::max(0, y - kRadius); ny <= std::min(h - 1, y + kRadius); ++ny) {
                for (int nx = std::max(0, x - kRadius); nx <= std::min(w - 1, x + kRadius); ++nx) {
                    const uint8_t* q = image.at(nx, ny);
                    // Channel-wise distance: cheap, and as strict as needed here.
                    if (q[3] < kOpaqueAlpha || std::abs(q[0] - c[0]) > tolerance ||
                        std::abs(q[1] - c[1]) > tolerance || std::abs(q[2] - c[2]) > tolerance)
                        continue;
                    sum[0] += q[0]; sum[1] += q[1]; sum[2] += q[2];
                    ++count;
                }
            }
            uint8_t* o = &out.pixels[(size_t(y) * w + x) * 4];
            for (int k = 0; k < 3; ++k) o[k] = uint8_t((sum[k] + count / 2) / count);
        }
    }
    return out;
}

} // namespace vtracer
