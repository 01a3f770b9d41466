#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace velmora {

// The grey and white squares behind transparent pictures.
namespace Checkerboard {

inline constexpr double square = 10;

// The grey squares of an area, the top-left one first; squares cut by the
// right and bottom edges are included whole.
QList<QRectF> greySquares(QSizeF area);
// White everywhere, then the grey squares, clipped to the area at `origin`.
void paint(QPainter& painter, const QRectF& area);

}  // namespace Checkerboard

}  // namespace velmora
