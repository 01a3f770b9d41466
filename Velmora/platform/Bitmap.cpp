#include "Velmora/platform/Bitmap.h"

#include <QColorSpace>
#include <QPainter>

namespace velmora {

namespace {

bool isSrgbOrUnknown(const QColorSpace& space) { return !space.isValid() || space == QColorSpace(QColorSpace::SRgb); }

}  // namespace

QImage Bitmap::create(int width, int height, Qt::GlobalColor fill) {
    if (width <= 0 || height <= 0) return {};
    QImage image(width, height, format);
    if (image.isNull()) return {};
    image.fill(fill);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

bool Bitmap::isAppForm(const QImage& image) {
    return !image.isNull() && image.format() == format && image.colorSpace() == QColorSpace(QColorSpace::SRgb);
}

bool Bitmap::isOpaque(const QImage& image) {
    Q_ASSERT(image.format() == format);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[4 * x + 3] != 255) return false;
    }
    return true;
}

QImage Bitmap::toSrgb(const QImage& image) { return toSrgb(QImage(image)); }

QImage Bitmap::toSrgb(QImage&& image) {
    if (image.isNull()) return {};
    if (isAppForm(image)) return std::move(image);
    QImage out;
    if (isSrgbOrUnknown(image.colorSpace())) {
        // In place when the picture is not shared (a picture just read):
        // no second copy of a print-sized bitmap.
        out = std::move(image).convertToFormat(format);
    } else {
        // Colour transforms need a direct-colour format; keep 16 bits for
        // deep pictures so the conversion does not band. Each step works in
        // place when the picture is not shared, as a picture just read is not.
        const bool deep = image.depth() > 32;
        const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
        QImage work = direct ? std::move(image)
                             : std::move(image).convertToFormat(deep ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
        work.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        out = std::move(work).convertToFormat(format);
    }
    out.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return out;
}

void Bitmap::draw(QPainter& painter, const QRectF& target, const QImage& image) {
    if (image.isNull()) return;
    painter.drawImage(target, toSrgb(image));
}

}  // namespace velmora
