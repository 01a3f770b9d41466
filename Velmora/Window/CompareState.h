#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace velmora {

// The before/after comparison's own state and gestures: the dividing line,
// the zoom and the point it zooms about. A drag that starts near the line
// moves the line; elsewhere it pans while zoomed and moves the line when not.
class CompareState {
public:
    enum class DragMode { split, pan };

    static constexpr double margin = 24;
    static constexpr double lineGrab = 24;
    static constexpr double minZoom = 1;
    static constexpr double maxZoom = 8;
    static constexpr double doubleClickZoom = 4;

    // Both pictures are drawn in this rectangle: `after` fitted into the view
    // less a margin of 24 on every side.
    static QRectF fitted(QSizeF view, QSizeF after);

    double split() const { return m_split; }
    double zoom() const { return m_zoom; }
    QPointF anchor() const { return m_anchor; }
    std::optional<DragMode> dragMode() const { return m_dragMode; }
    // zoom × the running pinch, within 1…8.
    double effectiveZoom() const;
    // x of the dividing line in view coordinates.
    double lineX(const QRectF& fitted) const;

    void dragChanged(const QRectF& fitted, QPointF start, QPointF location);
    void dragEnded();
    void pinchChanged(double magnification);
    void pinchEnded(double magnification);
    void doubleClicked(const QRectF& fitted, QPointF at);

    // "4.0배 확대 · …" while zoomed, else empty.
    QString zoomTag() const;

private:
    double m_split = 0.5;
    double m_zoom = 1;
    double m_pinch = 1;
    QPointF m_anchor{0.5, 0.5};
    QPointF m_panStart{0.5, 0.5};
    std::optional<DragMode> m_dragMode;
};

}  // namespace velmora
