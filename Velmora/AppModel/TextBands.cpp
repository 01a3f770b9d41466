#include "Velmora/AppModel/TextBands.h"

#include "Velmora/platform/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace velmora::TextBands {

QList<QRect> changed(const QImage& before, const QImage& after) {
    Q_ASSERT(before.size() == after.size() && before.format() == Bitmap::format && after.format() == Bitmap::format);
    QList<QRect> bands;
    const int width = before.width();
    for (int y = 0; y < before.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
        if (std::memcmp(a, b, size_t(width) * 4) == 0) continue;
        int left = 0;
        while (a[left] == b[left]) ++left;
        int right = width - 1;
        while (a[right] == b[right]) --right;
        const QRect row(left, y, right - left + 1, 1);
        if (!bands.isEmpty() && bands.last().bottom() == y - 1)
            bands.last() = bands.last().united(row);
        else
            bands.append(row);
    }
    return bands;
}

QImage stacked(const QImage& picture, const QList<QRect>& bands) {
    int width = 0, height = 0;
    for (const QRect& band : bands) {
        width = std::max(width, band.width());
        height += band.height();
    }
    QImage out = Bitmap::create(width, height);
    if (out.isNull()) return out;
    int top = 0;
    for (const QRect& band : bands) {
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(out.scanLine(top + y), picture.constScanLine(band.top() + y) + size_t(band.left()) * 4,
                        size_t(band.width()) * 4);
        top += band.height();
    }
    return out;
}

bool patch(CmykPicture& picture, const CmykPicture& stackedBands, const QList<QRect>& bands) {
    if (picture.samples.size() != qsizetype(picture.width) * picture.height * 4) return false;
    if (stackedBands.samples.size() != qsizetype(stackedBands.width) * stackedBands.height * 4) return false;
    int top = 0;
    for (const QRect& band : bands) {
        if (!QRect(0, 0, picture.width, picture.height).contains(band) || band.width() > stackedBands.width ||
            top + band.height() > stackedBands.height)
            return false;
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(picture.samples.data() + (qsizetype(band.top() + y) * picture.width + band.left()) * 4,
                        stackedBands.samples.constData() + qsizetype(top + y) * stackedBands.width * 4,
                        size_t(band.width()) * 4);
        top += band.height();
    }
    return true;
}

}  // namespace velmora::TextBands
