/*
 * Paints the checkerboard behind transparent pictures: greySquares() lays out the grey cells of an
 * area from its own origin, and paint() fills white, draws those cells shifted to the area's
 * corner and clips to the area.
 */
#include "Velmora/Window/Checkerboard.h"

#include <QColor>
#include <QPainter>

namespace velmora::Checkerboard {

QList<QRectF> greySquares(QSizeF area) {
    QList<QRectF> squares;
    if (area.width() < 0 || area.height() < 0) return squares;
    const int rows = int(area.height() / square);
    const int columns = int(area.width() / square);
    // Using <= adds one extra row and column so partly covered edge cells are drawn. Example:
    // 25×10 gives rows 1 and columns 2, and the grey cells (0,0), (0,2) and (1,1).
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            if ((r + c) % 2 == 0) squares << QRectF(square * c, square * r, square, square);
    return squares;
}

void paint(QPainter& painter, const QRectF& area) {
    // The clip is set between save and restore, so the caller's clip returns afterwards.
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, Qt::white);
    const QColor grey = QColor::fromRgbF(0.88f, 0.88f, 0.88f);
    for (const QRectF& s : greySquares(area.size())) painter.fillRect(s.translated(area.topLeft()), grey);
    painter.restore();
}

}  // namespace velmora::Checkerboard
