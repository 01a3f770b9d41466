#include "tracer/src/NoiseFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tracer/src/ColorRegions.h"

namespace vtracer {
namespace {

constexpr int kRadius = 2;

uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool close(const uint8_t* a, const uint8_t* b, int tolerance) {
    return b[3] >= kOpaqueAlpha && std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

// One direction of the filter: each opaque pixel becomes the mean of the
// pixels within kRadius along (dx, dy) whose colour is close to its own. Two
// passes, across and down, cost 10 looks a pixel instead of 25 for the square.
// Pixels deep inside a run of one colour, most of a flat picture, stay as
// they are without a look.
RgbaImage smoothAlong(const RgbaImage& image, bool across, int tolerance) {
    RgbaImage out = image;
    const int lines = across ? image.height : image.width, length = across ? image.width : image.height;
    const size_t step = across ? 4 : size_t(image.width) * 4;
    for (int line = 0; line < lines; ++line) {
        const uint8_t* first = image.at(across ? 0 : line, across ? line : 0);
        uint8_t* target = &out.pixels[size_t(first - image.pixels.data())];
        for (int runStart = 0; runStart < length;) {
            const uint32_t colour = word(first + size_t(runStart) * step);
            int runEnd = runStart;  // inclusive
            while (runEnd + 1 < length && word(first + size_t(runEnd + 1) * step) == colour) ++runEnd;
            for (int i = runStart; i <= runEnd; ++i) {
                const int low = std::max(0, i - kRadius), high = std::min(length - 1, i + kRadius);
                if (low >= runStart && high <= runEnd) continue;
                const uint8_t* c = first + size_t(i) * step;
                if (c[3] < kOpaqueAlpha) continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int k = low; k <= high; ++k) {
                    const uint8_t* q = first + size_t(k) * step;
                    if (!close(c, q, tolerance)) continue;
                    sum[0] += q[0];
                    sum[1] += q[1];
                    sum[2] += q[2];
                    ++count;
                }
                uint8_t* o = target + size_t(i) * step;
                for (int k = 0; k < 3; ++k) o[k] = uint8_t((sum[k] + count / 2) / count);
            }
            runStart = runEnd + 1;
        }
    }
    return out;
}

}  // namespace

RgbaImage smoothNoise(const RgbaImage& image, int tolerance) {
    return smoothAlong(smoothAlong(image, true, tolerance), false, tolerance);
}

}  // namespace vtracer
