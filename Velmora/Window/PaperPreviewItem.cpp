/*
 * A QML item that paints the picture on its sheet. Each setter stores into its own field or into
 * the shared PaperGeometry, then changed() announces every property, rechecks the cursor and
 * repaints. paint asks the geometry for the sheet and placed rectangles afresh on each call. Press
 * records a point. A move turns the distance into a new focus only past a threshold and only while
 * the picture overflows. Release ends the drag. The item never applies a dragged focus itself; the
 * picture moves only when setFocusPoint is called from outside.
 */
#include "Velmora/Window/PaperPreviewItem.h"

#include "Velmora/Window/SoftShadow.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace velmora {

namespace {

// In item units. The pointer must travel this far from the press before a drag begins, so a plain
// click never nudges the crop.
constexpr double dragThreshold = 10;
constexpr double outsideOpacity = 0.22;
constexpr double maskOpacity = 0.85;
constexpr double sheetShadowOpacity = 0.22;
constexpr double sheetShadowRadius = 8;
constexpr double sheetShadowOffset = 2;

}  // namespace

PaperPreviewItem::PaperPreviewItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

// A single notifier covers every property, so QML re-reads all derived values after any input. The
// cursor is rechecked because overflows may have flipped while the pointer hovers.
void PaperPreviewItem::changed() {
    emit inputsChanged();
    updateCursor(m_hovering);
    update();
}

void PaperPreviewItem::setImage(const QImage& image) {
    m_image = image;
    m_geometry.image = image.size();
    changed();
}

void PaperPreviewItem::setMask(const QImage& mask) {
    m_mask = mask;
    changed();
}

void PaperPreviewItem::setPaperWidthMM(double mm) {
    m_geometry.paperWidthMM = mm;
    changed();
}

void PaperPreviewItem::setPaperHeightMM(double mm) {
    m_geometry.paperHeightMM = mm;
    changed();
}

void PaperPreviewItem::setBleed(bool on) {
    m_geometry.bleed = on;
    changed();
}

void PaperPreviewItem::setFill(bool on) {
    m_geometry.fill = on;
    changed();
}

void PaperPreviewItem::setTransparent(bool on) {
    m_transparent = on;
    changed();
}

void PaperPreviewItem::setFocusPoint(QPointF focus) {
    m_geometry.focus = focus;
    changed();
}

void PaperPreviewItem::setPresetId(const QString& id) {
    m_presetId = id;
    changed();
}

void PaperPreviewItem::paint(QPainter* painter) {
    const QRectF sheet = sheetRect();
    if (sheet.isEmpty()) return;
    const QRectF placed = placedRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);

    // The whole picture is drawn faded before the sheet. The white or cleared sheet and the sharp
    // picture then cover the inside, leaving the fade visible only beyond the sheet.
    if (overflows() && !m_image.isNull()) {
        painter->setOpacity(outsideOpacity);
        painter->drawImage(placed, m_image);
        painter->setOpacity(1);
    }

    paintSoftShadow(*painter, sheet, sheetShadowOpacity, sheetShadowRadius, sheetShadowOffset);
    painter->save();
    painter->setClipRect(sheet);
    if (m_transparent) {
        // The shadow must not show through a transparent sheet.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(sheet, Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter->fillRect(sheet, Qt::white);
    }
    if (!m_image.isNull()) painter->drawImage(placed, m_image);
    if (!m_mask.isNull()) {
        // Smoothing is turned off so the mask's pixels stay hard-edged when scaled to the
        // picture's rectangle.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setOpacity(maskOpacity);
        painter->drawImage(placed, m_mask);
        painter->setOpacity(1);
    }
    painter->restore();

    if (m_geometry.bleed) {
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.8f), 1);
        pen.setDashPattern({5, 4});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Difference with a near-white pen inverts whatever lies beneath, so the dashes show on
        // both light and dark pictures.
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->drawRect(m_geometry.trimLine(sheet));
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void PaperPreviewItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A resize moves sheetRect and placedRect, so the shared notifier fires here too.
    emit inputsChanged();
}

void PaperPreviewItem::mousePressEvent(QMouseEvent* event) {
    m_pressAt = event->position();
    event->accept();
}

void PaperPreviewItem::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressAt) return;
    const QPointF translation = event->position() - *m_pressAt;
    // Once a drag has begun the threshold no longer applies, so returning near the press point
    // still updates the focus.
    if (!m_dragStart && std::hypot(translation.x(), translation.y()) < dragThreshold) return;
    // The press stays recorded, so a drag can still begin if the picture starts overflowing while
    // the button is held.
    if (!overflows()) return;
    if (!m_dragStart) {
        // Every later move is measured from this focus and the press point, not from the previous
        // move, so results do not drift.
        m_dragStart = m_geometry.focus;
        emit draggingChanged();
    }
    emit focusDragged(m_geometry.draggedFocus(sheetRect(), *m_dragStart, translation));
}

void PaperPreviewItem::mouseReleaseEvent(QMouseEvent*) {
    m_pressAt.reset();
    // draggingChanged fires only if the threshold was crossed; a plain click changes no signal.
    if (m_dragStart) {
        m_dragStart.reset();
        emit draggingChanged();
    }
}

void PaperPreviewItem::hoverEnterEvent(QHoverEvent*) { updateCursor(true); }

void PaperPreviewItem::hoverLeaveEvent(QHoverEvent*) { updateCursor(false); }

// Qt Quick keeps one cursor per item, so there is no stack of pushed cursors
// to keep balanced: the hand shows exactly while the crop can be moved.
void PaperPreviewItem::updateCursor(bool inside) {
    m_hovering = inside;
    if (inside && overflows())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

}  // namespace velmora
