/*
 * Draws one icon symbol in a QML item by asking SymbolIcons::render for a square image on each
 * paint, centred in the item. The setters skip unchanged values, and setSymbol also refreshes
 * found, which QML reads through symbolChanged.
 */
#include "Velmora/Window/SymbolIconItem.h"

#include "Velmora/Window/SymbolIcons.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>

namespace velmora {

SymbolIconItem::SymbolIconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

void SymbolIconItem::setSymbol(const QString& symbol) {
    if (symbol == m_symbol) return;
    m_symbol = symbol;
    m_found = SymbolIcons::iconPath(symbol).has_value();
    emit symbolChanged();
    update();
}

void SymbolIconItem::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolIconItem::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    // Before the item has a window it renders at ratio 1; after that it uses the window's ratio,
    // so side 16 at ratio 2 gives a 32-pixel image.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage image = SymbolIcons::render(m_symbol, side, ratio, m_color);
    if (!image.isNull()) painter->drawImage(QPointF((width() - side) / 2, (height() - side) / 2), image);
}

}  // namespace velmora
