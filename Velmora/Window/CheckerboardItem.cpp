/*
 * Puts the checkerboard into QML as a painted item covering its own size.
 */
#include "Velmora/Window/CheckerboardItem.h"

#include "Velmora/Window/Checkerboard.h"

#include <QPainter>

namespace velmora {

CheckerboardItem::CheckerboardItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

// The item paints in its own coordinates from the origin, so any size is covered.
void CheckerboardItem::paint(QPainter* painter) { Checkerboard::paint(*painter, QRectF(QPointF(0, 0), size())); }

}  // namespace velmora
