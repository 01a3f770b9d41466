// png_compare a.png b.png: how far two pictures of the same size differ,
// per channel and overall: the largest difference and the share of samples
// within 1, 2, 4, 5 and 16 levels, and the mean difference. Exit status 1 when they cannot be compared.
#include <cstdio>
#include <cstdlib>

#include "upscaler/src/PngPicture.h"

int main(int argc, char** argv) {
    using namespace velmora::upscale;
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_compare a.png b.png\n");
        return 1;
    }
    const Result<Picture> a = read_png(argv[1]), b = read_png(argv[2]);
    if (!a || !b) {
        std::fprintf(stderr, "%s\n", (!a ? a.error() : b.error()).message.c_str());
        return 1;
    }
    if (a->width != b->width || a->height != b->height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a->width, a->height, b->width, b->height);
        return 1;
    }
    // Only channels present in both pictures are compared; RGBA against RGB compares three.
    const int channels = a->channels < b->channels ? a->channels : b->channels;
    constexpr int kLimits = 5;
    const int limits[kLimits] = {1, 2, 4, 5, 16};
    // Slots 0–3 are the channels and slot 4 is "all", so `within`, `samples`, `total` and
    // `largest` all have five rows.
    long within[5][kLimits] = {}, samples[5] = {}, total[5] = {};
    int largest[5] = {};
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int d = std::abs(int(a->at(x, y)[c]) - int(b->at(x, y)[c]));
                // Each sample counts once in its channel's slot and once in the overall slot.
                for (int slot : {c, 4}) {
                    ++samples[slot];
                    total[slot] += d;
                    if (d > largest[slot]) largest[slot] = d;
                    // The limits are cumulative: d = 3 counts under 4, 5 and 16 but not under 1 or
                    // 2.
                    for (int k = 0; k < kLimits; ++k) within[slot][k] += d <= limits[k];
                }
            }
    const char* names[] = {"R", "G", "B", "A", "all"};
    for (int slot = 0; slot < 5; ++slot) {
        // Channels that were not compared are skipped; the "all" row is always printed.
        if (slot < 4 && slot >= channels) continue;
        std::printf("%-3s max %3d  mean %6.3f", names[slot], largest[slot],
                    double(total[slot]) / double(samples[slot]));
        for (int k = 0; k < kLimits; ++k)
            std::printf("  <=%-2d %7.3f%%", limits[k], 100.0 * double(within[slot][k]) / double(samples[slot]));
        std::printf("\n");
    }
    return 0;
}
