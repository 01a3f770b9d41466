#include "Velmora/Window/SoftShadow.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velmora {

void paintSoftShadow(QPainter& painter, const QRectF& rect, double opacity, double radius, double offsetY,
                     double cornerRadius)
{
    if (rect.isEmpty() || radius <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = std::max(2, int(std::ceil(radius)));
    // Each ring adds a little darkness; the rings overlap towards the centre,
    // so the shadow fades out over the radius.
    const double perRing = opacity / steps * 1.6;
    for (int i = steps; i >= 1; --i) {
        const double grow = radius * i / steps;
        QPainterPath path;
        path.addRoundedRect(rect.translated(0, offsetY).adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                            cornerRadius + grow);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(perRing)));
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace velmora
