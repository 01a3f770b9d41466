#include "tracer/src/NoiseFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tracer/src/ColorRegions.h"

namespace vtracer {
namespace {

constexpr int kRadius = 2;

bool sameColour(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

// For each pixel, how many pixels from it to the right have its exact colour
// and alpha: flat areas, most of a logo, are recognised without averaging.
std::vector<int> runsToTheRight(const RgbaImage& image) {
    std::vector<int> runs(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        int* row = &runs[size_t(y) * image.width];
        row[image.width - 1] = 1;
        for (int x = image.width - 2; x >= 0; --x)
            row[x] = sameColour(image.at(x, y), image.at(x + 1, y)) ? row[x + 1] + 1 : 1;
    }
    return runs;
}

} // namespace

RgbaImage smoothNoise(const RgbaImage& image, int tolerance) {
    RgbaImage out = image;
    const int w = image.width, h = image.height;
    const std::vector<int> runs = runsToTheRight(image);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = image.at(x, y);
            if (c[3] < kOpaqueAlpha) continue;
            const int x0 = std::max(0, x - kRadius), x1 = std::min(w - 1, x + kRadius);
            const int y0 = std::max(0, y - kRadius), y1 = std::min(h - 1, y + kRadius);
            bool flat = true;
            for (int ny = y0; ny <= y1 && flat; ++ny)
                flat = runs[size_t(ny) * w + x0] > x1 - x0 && sameColour(image.at(x0, ny), c);
            if (flat) continue;
            int sum[3] = {0, 0, 0}, count = 0;
            for (int ny = y0; ny <= y1; ++ny) {
                for (int nx = x0; nx <= x1; ++nx) {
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
