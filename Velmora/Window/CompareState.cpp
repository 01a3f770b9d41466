/*
 * Holds the before/after comparison's split line, zoom and zoom anchor, and turns drag, pinch and
 * double-click gestures into changes of them. Callers pass the rectangle from fitted() to the
 * gesture methods. The drag mode is fixed at a drag's first change and cleared by dragEnded(). A
 * pinch scales the zoom only while it runs and is folded in by pinchEnded().
 */
#include "Velmora/Window/CompareState.h"

#include "Velmora/Window/Texts.h"
#include "Velmora/Window/ViewTexts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QRectF CompareState::fitted(QSizeF view, QSizeF after) {
    // The area is never below 1×1, so a tiny view still yields a non-negative fit.
    const QRectF area(margin, margin, std::max(view.width() - 2 * margin, 1.0),
                      std::max(view.height() - 2 * margin, 1.0));
    // A picture with no size gets an empty rectangle at the area's centre.
    if (after.width() <= 0 || after.height() <= 0) return {area.center(), QSizeF()};
    // Example: view 448×348 and after 800×600 give an area of 400×300 and k = 0.5, so the picture
    // fills it.
    const double k = std::min(area.width() / after.width(), area.height() / after.height());
    QRectF r(0, 0, after.width() * k, after.height() * k);
    r.moveCenter(area.center());
    return r;
}

double CompareState::effectiveZoom() const { return std::clamp(m_zoom * m_pinch, minZoom, maxZoom); }

double CompareState::lineX(const QRectF& fitted) const { return fitted.left() + fitted.width() * m_split; }

void CompareState::dragChanged(const QRectF& fitted, QPointF start, QPointF location) {
    if (fitted.isEmpty()) return;
    const double z = effectiveZoom();
    // The mode is chosen once per drag, and the anchor at that moment is saved as the start of any
    // pan.
    if (!m_dragMode) {
        if (std::abs(start.x() - lineX(fitted)) < lineGrab)
            m_dragMode = DragMode::split;
        else
            m_dragMode = z > 1 ? DragMode::pan : DragMode::split;
        m_panStart = m_anchor;
    }
    if (*m_dragMode == DragMode::pan) {
        const QPointF moved = location - start;
        // The zoomed picture overflows by (z − 1) × width, so dragging across that overflow moves
        // the anchor from 0 to 1.
        m_anchor = {std::clamp(m_panStart.x() - moved.x() / ((z - 1) * fitted.width()), 0.0, 1.0),
                    std::clamp(m_panStart.y() - moved.y() / ((z - 1) * fitted.height()), 0.0, 1.0)};
    } else {
        // The line follows the pointer as a fraction of the width.
        m_split = std::clamp((location.x() - fitted.left()) / fitted.width(), 0.0, 1.0);
    }
}

void CompareState::dragEnded() { m_dragMode.reset(); }

void CompareState::pinchChanged(double magnification) { m_pinch = magnification; }

void CompareState::pinchEnded(double magnification) {
    // The pinch becomes permanent zoom, clamped, and the running pinch resets so effectiveZoom
    // does not count it twice.
    m_zoom = std::clamp(m_zoom * magnification, minZoom, maxZoom);
    m_pinch = 1;
}

void CompareState::doubleClicked(const QRectF& fitted, QPointF at) {
    // A double-click while zoomed resets the zoom and keeps the anchor.
    if (m_zoom > 1) {
        m_zoom = 1;
        return;
    }
    if (fitted.isEmpty()) return;
    // Not clamped: a click beside the picture zooms towards that side.
    m_anchor = {(at.x() - fitted.left()) / fitted.width(), (at.y() - fitted.top()) / fitted.height()};
    m_zoom = doubleClickZoom;
}

QString CompareState::zoomTag() const {
    const double z = effectiveZoom();
    if (z <= 1) return {};
    return ViewTexts::formatted("%.1f", z) + WindowTexts::zoomSuffix;
}

}  // namespace velmora
