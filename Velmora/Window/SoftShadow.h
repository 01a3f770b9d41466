#pragma once

#include <QRectF>

class QPainter;

namespace velmora {

// A soft drop shadow under a rectangle, drawn as a stack of widening
// translucent outlines: black at `opacity`, spread over `radius`, moved down
// by `offsetY`.
void paintSoftShadow(QPainter& painter, const QRectF& rect, double opacity, double radius, double offsetY,
                     double cornerRadius = 0);

}  // namespace velmora
