#include "Velmora/Window/SoftShadow.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace velmora {

void paintSoftShadow(QPainter& painter, const QRectF& rect, double opacity, double radius, double offsetY,
                     double cornerRadius) {
    if (rect.isEmpty() || radius <= 0) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // One-point rings outside the rectangle, fading with the distance; the
    // rectangle itself covers what lies under it.
    const int rings = std::max(1, int(std::ceil(radius)));
    for (int i = 0; i < rings; ++i) {
        const double d = i + 0.5;
        const double fade = 1 - d / radius;
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, float(opacity * fade * fade)), 1));
        QPainterPath ring;
        ring.addRoundedRect(rect.translated(0, offsetY).adjusted(-d, -d, d, d), cornerRadius + d, cornerRadius + d);
        painter.drawPath(ring);
    }
    painter.restore();
}

}  // namespace velmora
