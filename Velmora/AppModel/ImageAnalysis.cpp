/*
 * Decides whether a picture looks like a photograph by how many distinct colours it holds. It
 * draws the picture smoothly into a 96×96 sample, reduces every opaque sample pixel to a 12-bit
 * colour key, and counts how many distinct keys appear; more than 400 counts as photo-like.
 */
#include "Velmora/AppModel/ImageAnalysis.h"

#include "Velmora/platform/Bitmap.h"

#include <QPainter>
#include <bitset>

namespace {

constexpr int sampleSize = 96;
constexpr int photoKeyThreshold = 400;
constexpr int opaqueAlphaAbove = 128;

} // namespace

bool ImageAnalysis::isPhotoLike(const QImage& image)
{
    if (image.isNull())
        return false;
    // A null input or a sample bitmap that cannot be made both answer false rather than throwing.
    QImage sample = Bitmap::create(sampleSize, sampleSize);
    if (sample.isNull())
        return false;
    {
        QPainter painter(&sample);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Bitmap::draw(painter, QRectF(0, 0, sampleSize, sampleSize), image);
    }
    // The colours quantised to 4 bits per channel, as 12-bit keys.
    std::bitset<4096> keys;
    for (int y = 0; y < sampleSize; ++y) {
        const uchar* p = sample.constScanLine(y);
        // Each pixel is read as four bytes with alpha in the fourth; pixels whose alpha is 128 or
        // less are skipped, so a mostly transparent cutout is judged only on its visible part.
        for (int x = 0; x < sampleSize; ++x, p += 4) {
            if (p[3] <= opaqueAlphaAbove)
                continue;
            // The top four bits of the first three bytes form one key, e.g. bytes 0xAB, 0xCD, 0xEF
            // give key 0xACE; near-identical shades fall into the same key.
            keys.set((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    }
    // The count can reach at most 4096, and a picture with no opaque pixel gives 0 and so false.
    return keys.count() > photoKeyThreshold;
}
