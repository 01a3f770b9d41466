/*
 * Draws blurred drop shadows. cast rasterises a shape's coverage into an 8-bit mask at device
 * resolution and blurs it with three box passes that stand in for a Gaussian. It then colours the
 * mask and draws the result back through the painter. blur also works on its own for any Alpha8 or
 * Grayscale8 mask.
 */
#include "Velmora/TextLayer/ShadowRaster.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

// Vector devices get the shadow at this many pixels per unit-of-device
// multiple (300 dpi for a PDF drawn in points).
constexpr double vectorOversampling = 300.0 / 72.0;
// Upper bound of a shadow raster, in pixels.
constexpr double maxRasterPixels = 16.0 * 1024 * 1024;

// Widths of three box filters whose sequence approximates a Gaussian.
std::array<int, 3> boxWidths(double sigma) {
    // Example: sigma 2 gives ideal sqrt(17) ≈ 4.12, lower 3, upper 5, m = 1.5 rounded to 2, so the
    // widths are 3, 3, 5.
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    // Widths stay odd so each box is centred on its sample.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i) widths[size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass over `count` samples spaced `stride` apart; outside is zero.
void boxPass(uchar* data, int count, qsizetype stride, int radius, std::vector<int>& line) {
    line.resize(size_t(count));
    // Copied first so the running sum reads the original samples while results overwrite them in
    // place.
    for (int i = 0; i < count; ++i) line[size_t(i)] = data[i * stride];
    const int width = 2 * radius + 1;
    int sum = 0;
    // The starting sum covers the window around sample 0, with the part before the start counted
    // as zero.
    for (int i = 0; i <= radius && i < count; ++i) sum += line[size_t(i)];
    for (int i = 0; i < count; ++i) {
        // Divides by the full width even near the ends, so values fade toward the zero outside;
        // adding width/2 rounds to nearest.
        data[i * stride] = uchar((sum + width / 2) / width);
        const int enter = i + radius + 1;
        const int leave = i - radius;
        if (enter < count) sum += line[size_t(enter)];
        if (leave >= 0) sum -= line[size_t(leave)];
    }
}

}  // namespace

namespace ShadowRaster {

void blur(QImage& mask, double sigma) {
    if (sigma < 0.3 || mask.isNull()) return;
    Q_ASSERT(mask.format() == QImage::Format_Grayscale8 || mask.format() == QImage::Format_Alpha8);
    std::vector<int> line;
    for (int width : boxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        // Width 1 would leave the mask unchanged.
        if (radius <= 0) continue;
        for (int y = 0; y < mask.height(); ++y) boxPass(mask.scanLine(y), mask.width(), 1, radius, line);
        const qsizetype stride = mask.bytesPerLine();
        uchar* bits = mask.bits();
        for (int x = 0; x < mask.width(); ++x) boxPass(bits + x, mask.height(), stride, radius, line);
    }
}

void cast(QPainter& painter, const QPainterPath& shape, const QPointF& offset, double blurRadius, const QColor& color,
          const QRectF& clip) {
    if (shape.isEmpty()) return;
    const double sigma = blurRadius / 2.0;
    // Grown by 3 sigma plus a pixel so the visible blur tail fits, then cut to clip.
    const QRectF area = shape.boundingRect()
                            .translated(offset)
                            .adjusted(-3 * sigma - 1, -3 * sigma - 1, 3 * sigma + 1, 3 * sigma + 1)
                            .intersected(clip);
    if (area.isEmpty()) return;

    const QTransform device = painter.deviceTransform();
    // Device pixels per painter unit: a uniform 2x scale has determinant 4 and gives 2.
    double scale = std::sqrt(std::abs(device.determinant()));
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() != QPaintEngine::Raster) scale *= vectorOversampling;
    if (!(scale > 0)) return;
    const double pixels = area.width() * area.height() * scale * scale;
    // Example: 1000 by 1000 units at scale 5 is 25M pixels, so scale shrinks by sqrt(16.78M / 25M)
    // ≈ 0.82 to about 4.1.
    if (pixels > maxRasterPixels) scale *= std::sqrt(maxRasterPixels / pixels);

    // Whole raster pixels, so that a 1:1 device gets a pixel-aligned blit.
    const QRect raster = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
    QImage coverage(raster.size(), QImage::Format_ARGB32_Premultiplied);
    if (coverage.isNull()) return;
    coverage.fill(Qt::transparent);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-raster.topLeft());
        p.scale(scale, scale);
        p.translate(offset);
        p.fillPath(shape, Qt::white);
    }
    // Only the coverage, held in alpha, is kept; the colour image is dropped at once to free its
    // memory.
    QImage mask = coverage.convertToFormat(QImage::Format_Alpha8);
    coverage = QImage();
    // Sigma converted to raster pixels.
    blur(mask, sigma * scale);

    QImage shadow(raster.size(), QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull()) return;
    const int red = color.red(), green = color.green(), blue = color.blue(), opacity = color.alpha();
    for (int y = 0; y < shadow.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < shadow.width(); ++x) {
            // Premultiplied: e.g. full coverage at opacity 128 gives alpha 128, and red 255
            // becomes 128.
            const int a = (m[x] * opacity + 127) / 255;
            out[x] = qRgba((red * a + 127) / 255, (green * a + 127) / 255, (blue * a + 127) / 255, a);
        }
    }
    // Dividing by scale maps the raster back onto the painter units it covers.
    const QRectF target(QPointF(raster.topLeft()) / scale, QSizeF(raster.size()) / scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shadow);
    painter.restore();
}

}  // namespace ShadowRaster

}  // namespace velmora
