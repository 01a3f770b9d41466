/*
 * Paints one image scaled to fit and centred in the item, optionally over a shadow and a
 * checkerboard. pictureRect is the one computation that both paint and QML readers use. The two
 * flag setters ignore unchanged values, while setImage always signals and repaints.
 */
#include "Velmora/Window/PictureItem.h"

#include "Velmora/Window/Checkerboard.h"
#include "Velmora/Window/SoftShadow.h"

#include <QPainter>
#include <algorithm>

namespace velmora {

namespace {

constexpr double shadowOpacity = 0.18;
constexpr double shadowRadius = 10;
constexpr double shadowOffset = 3;

}  // namespace

PictureItem::PictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PictureItem::setImage(const QImage& image) {
    m_image = image;
    emit imageChanged();
    emit pictureRectChanged();
    update();
}

void PictureItem::setCheckerboard(bool on) {
    if (m_checkerboard == on) return;
    m_checkerboard = on;
    emit checkerboardChanged();
    update();
}

void PictureItem::setShadow(bool on) {
    if (m_shadow == on) return;
    m_shadow = on;
    emit shadowChanged();
    update();
}

QRectF PictureItem::pictureRect() const {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return {};
    // The smaller scale keeps the whole image visible. In a 400×300 item, an 800×400 image gets
    // 0.5 (against 0.75), giving a 400×200 rectangle from y 50 to 250.
    const double k = std::min(width() / m_image.width(), height() / m_image.height());
    QRectF r(0, 0, m_image.width() * k, m_image.height() * k);
    r.moveCenter(QPointF(width() / 2, height() / 2));
    return r;
}

void PictureItem::paint(QPainter* painter) {
    const QRectF r = pictureRect();
    if (r.isEmpty()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The shadow goes first and the checkerboard next, so both lie beneath the image and
    // transparent pixels show the pattern.
    if (m_shadow) paintSoftShadow(*painter, r, shadowOpacity, shadowRadius, shadowOffset);
    if (m_checkerboard) Checkerboard::paint(*painter, r);
    painter->drawImage(r, m_image);
}

void PictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A resize moves the fitted rectangle, so QML bindings on pictureRect are told.
    emit pictureRectChanged();
}

}  // namespace velmora
