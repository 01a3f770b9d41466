/*
 * Paints the after image across a fitted rectangle and the before image over its left share up to
 * the split, then draws the divider, its handle and the text tags. Zoom and pan come from a
 * CompareState. The item reads split, zoom, anchor and tag text from it, feeds it pinch steps,
 * drags and double clicks, and then calls stateUpdated to emit stateChanged and repaint. The
 * fitted rectangle is derived from the item's size and the after image's size, so a size change or
 * a new after image also emits stateChanged.
 */
#include "Velmora/Window/CompareViewItem.h"

#include "Velmora/Window/Checkerboard.h"
#include "Velmora/Window/SymbolIcons.h"
#include "Velmora/Window/Texts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velmora {

namespace {

// Width in pixels of the divider line and of its shadow strip.
constexpr double lineWidth = 2;
constexpr double handleSize = 30;
// Gap between the fitted rect's top corners and the top tags; the right tag's width is shrunk by
// twice this.
constexpr double tagInset = 10;
// The zoom tag's top edge sits this far above the fitted rect's bottom.
constexpr double zoomTagFromBottom = 36;

// The picture scaled by z about the anchor, as a point of the fitted rect.
QRectF zoomed(const QRectF& fitted, double z, QPointF anchor) {
    // The anchor is a fraction of the fitted rect, so `about` is the point that stays put while
    // the corner moves away from it by z. Example: fitted (0,0,100×50), z 2 and anchor (0.5,0.5)
    // give about (50,25), a new top left of (−50,−25) and size 200×100, so the centre stays at
    // (50,25).
    const QPointF about(fitted.left() + anchor.x() * fitted.width(), fitted.top() + anchor.y() * fitted.height());
    return {about + (fitted.topLeft() - about) * z, fitted.size() * z};
}

}  // namespace

CompareViewItem::CompareViewItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Only the left button reaches the press, move, release and double-click handlers.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    // Clipping keeps a zoomed picture, larger than the item, inside its bounds.
    setClip(true);
}

void CompareViewItem::setBefore(const QImage& image) {
    m_before = image;
    emit inputsChanged();
    // The before image plays no part in the fitted rect or the state, so a repaint is enough.
    update();
}

void CompareViewItem::setAfter(const QImage& image) {
    m_after = image;
    emit inputsChanged();
    // The fitted rect follows the after image's size, so readers of the state properties are told
    // as well.
    stateUpdated();
}

void CompareViewItem::setCheckerboard(bool on) {
    m_checkerboard = on;
    emit inputsChanged();
    update();
}

void CompareViewItem::stateUpdated() {
    emit stateChanged();
    update();
}

void CompareViewItem::paintTag(QPainter& painter, const QString& text, QPointF origin, Qt::Alignment align,
                               double width) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(10);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    // The capsule is 16 px wider and 8 px taller than the text.
    const QSizeF size(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    double x = origin.x();
    // Left alignment uses origin as is and ignores width; right and centre place the box inside
    // origin.x to origin.x + width.
    if (align & Qt::AlignRight)
        x = origin.x() + width - size.width();
    else if (align & Qt::AlignHCenter)
        x = origin.x() + (width - size.width()) / 2;
    const QRectF box(QPointF(x, origin.y()), size);
    QPainterPath capsule;
    // A corner radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(box, size.height() / 2, size.height() / 2);
    painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, 0.75f));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
}

void CompareViewItem::paint(QPainter* painter) {
    const QRectF f = fittedRect();
    // Nothing, not even the divider, is drawn while the fitted rect is empty.
    if (f.isEmpty()) return;
    const double z = m_state.effectiveZoom();
    const QRectF picture = zoomed(f, z, m_state.anchor());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);

    painter->save();
    painter->setClipRect(f);
    // The checkerboard goes under the after image so its transparent parts show the pattern.
    if (m_checkerboard) Checkerboard::paint(*painter, f);
    painter->drawImage(picture, m_after);
    // The before image then covers only the left share of the fitted rect. Example: width 200 and
    // split 0.3 show before in the left 60 px and after in the rest, both drawn into the same
    // zoomed rect so they line up.
    painter->setClipRect(QRectF(f.left(), f.top(), f.width() * m_state.split(), f.height()));
    if (!m_before.isNull()) painter->drawImage(picture, m_before);
    // Restoring drops the clip, so the divider and tags below are not limited to the split.
    painter->restore();

    const double x = m_state.lineX(f);
    // A translucent dark strip, offset by a pixel and drawn before the white line, gives the line
    // a shadow.
    painter->fillRect(QRectF(x - 1 + 1, f.top() + 1, lineWidth, f.height()), QColor::fromRgbF(0, 0, 0, 0.35f));
    painter->fillRect(QRectF(x - 1, f.top(), lineWidth, f.height()), Qt::white);
    const QRectF handle(x - handleSize / 2, f.center().y() - handleSize / 2, handleSize, handleSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.3f));
    // The handle's shadow is one pixel larger on each side and moved one pixel down.
    painter->drawEllipse(handle.translated(0, 1).adjusted(-1, -1, 1, 1));
    painter->setBrush(Qt::white);
    painter->drawEllipse(handle);
    const double arrowSide = 15;
    // Rendered at the device's pixel ratio so the arrows stay sharp on high-density screens.
    const QImage arrows = SymbolIcons::render(QStringLiteral("arrow.left.and.right"), arrowSide,
                                              painter->device()->devicePixelRatioF(), Qt::black);
    painter->drawImage(QPointF(handle.center().x() - arrowSide / 2, handle.center().y() - arrowSide / 2), arrows);

    paintTag(*painter, WindowTexts::original, f.topLeft() + QPointF(tagInset, tagInset), Qt::AlignLeft, 0);
    // The result tag is right-aligned in a width that leaves tagInset free on the right as well.
    paintTag(*painter, WindowTexts::result, f.topLeft() + QPointF(tagInset, tagInset), Qt::AlignRight,
             f.width() - 2 * tagInset);
    const QString zoomText = m_state.zoomTag();
    // No zoom tag is drawn when the state gives an empty text.
    if (!zoomText.isEmpty())
        paintTag(*painter, zoomText, QPointF(f.left(), f.bottom() - zoomTagFromBottom), Qt::AlignHCenter, f.width());
}

bool CompareViewItem::event(QEvent* event) {
    // A touchpad pinch arrives as a native zoom gesture with the change since
    // the last event; the running total is the magnification.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
            // Each pinch starts from a factor of 1.
            case Qt::BeginNativeGesture: m_pinch = 1; break;
            case Qt::ZoomNativeGesture:
                // Steps multiply: values 0.1 then −0.05 give 1.1, then 1.1 × 0.95 = 1.045.
                m_pinch *= 1 + gesture->value();
                m_state.pinchChanged(m_pinch);
                stateUpdated();
                break;
            case Qt::EndNativeGesture:
                // The final factor goes to the state before the running total is reset.
                m_state.pinchEnded(m_pinch);
                m_pinch = 1;
                stateUpdated();
                break;
            default: break;
        }
        // Every native gesture is taken here, including kinds not handled above, so none reaches
        // the base class.
        return true;
    }
    return QQuickPaintedItem::event(event);
}

void CompareViewItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The fitted rect depends on the item's size, so its readers are told once the base class has
    // taken the new geometry.
    emit stateChanged();
}

void CompareViewItem::mousePressEvent(QMouseEvent* event) {
    m_pressAt = event->position();
    m_dragging = false;
    event->accept();
}

void CompareViewItem::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a held press, such as after a release, are ignored.
    if (!m_pressAt) return;
    const QPointF moved = event->position() - *m_pressAt;
    // Until the pointer has moved one pixel from the press it is not a drag; after that, every
    // move counts.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < 1) return;
    m_dragging = true;
    // The state gets the press point and the current point, not the step since the last move, so
    // it works from the drag's start.
    m_state.dragChanged(fittedRect(), *m_pressAt, event->position());
    stateUpdated();
}

void CompareViewItem::mouseReleaseEvent(QMouseEvent*) {
    m_pressAt.reset();
    m_dragging = false;
    // Clearing the press makes later moves do nothing; no stateChanged is emitted and no repaint
    // is asked for here.
    m_state.dragEnded();
}

void CompareViewItem::mouseDoubleClickEvent(QMouseEvent* event) {
    // The state is given the clicked point together with the fitted rect it lies in.
    m_state.doubleClicked(fittedRect(), event->position());
    stateUpdated();
    event->accept();
}

}  // namespace velmora
