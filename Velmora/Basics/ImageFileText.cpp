// Text blocks drawn into a finished picture at print resolution.
#include "Velmora/Basics/ImageFile.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/platform/Bitmap.h"

#include <QPainter>
#include <cmath>

namespace velmora {

QImage ImageFile::addingText(const QImage& image, const QList<TextBlock>& layers, double trimHeightUnits) {
    if (image.isNull() || !std::isfinite(trimHeightUnits) || trimHeightUnits <= 0) throw AppError::cannotSave();
    // The picture's own pixels in sRGB, a copy of them to draw on: the same
    // as drawing it over a transparent bitmap, without blending every pixel.
    QImage bitmap = Bitmap::isAppForm(image) ? image.copy() : Bitmap::toSrgb(image);
    drawText(bitmap, layers, trimHeightUnits);
    return bitmap;
}

void ImageFile::drawText(QImage& image, const QList<TextBlock>& layers, double trimHeightUnits) {
    if (image.isNull() || !std::isfinite(trimHeightUnits) || trimHeightUnits <= 0) throw AppError::cannotSave();
    if (!Bitmap::isAppForm(image)) image = Bitmap::toSrgb(std::move(image));
    if (image.isNull()) throw AppError::cannotSave();

    const QSizeF canvas(image.width(), image.height());
    QPainter painter;
    if (!painter.begin(&image)) throw AppError::cannotSave();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (const TextBlock& block : layers) {
        const TextRenderer::Layout layout = TextRenderer::layout(block, canvas, trimHeightUnits);
        for (const TextRenderer::PlacedLine& line : layout.lines) TextRenderer::draw(line, painter, canvas);
    }
    if (!painter.end()) throw AppError::cannotSave();
}

}  // namespace velmora
