#include "Velmora/Basics/ImageAnalysis.h"

#include "Velmora/platform/Bitmap.h"

#include <bitset>

namespace velmora {

namespace {

constexpr int sampleSize = 96;
constexpr int photoKeyThreshold = 400;
constexpr int opaqueAlphaAbove = 128;

}  // namespace

bool ImageAnalysis::isPhotoLike(const QImage& image) {
    if (image.isNull()) return false;
    // Scaled before the colour conversion, so a large photograph is never
    // copied at full size.
    const QImage sample =
        Bitmap::toSrgb(image.scaled(sampleSize, sampleSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (sample.size() != QSize(sampleSize, sampleSize)) return false;
    // The colours quantised to 4 bits per channel, as 12-bit keys.
    std::bitset<4096> keys;
    for (int y = 0; y < sampleSize; ++y) {
        const uchar* p = sample.constScanLine(y);
        for (int x = 0; x < sampleSize; ++x, p += 4) {
            if (p[3] <= opaqueAlphaAbove) continue;
            keys.set((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    }
    return keys.count() > photoKeyThreshold;
}

}  // namespace velmora
