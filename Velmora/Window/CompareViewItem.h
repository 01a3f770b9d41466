/*
 * A QML paint item that compares two images. Its image and checkerboard properties notify through
 * inputsChanged. Split, zoom, anchor, fitted rect and zoom tag are read from its CompareState and
 * notify through stateChanged. The mouse and gesture handlers update that state, and paint draws
 * from it.
 */
#pragma once

#include "Velmora/Window/CompareState.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

// Source and result over each other, split by a line the user drags; double
// click zooms into a spot, a touchpad pinch zooms freely, dragging pans while
// zoomed.
class CompareViewItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage before READ before WRITE setBefore NOTIFY inputsChanged)
    Q_PROPERTY(QImage after READ after WRITE setAfter NOTIFY inputsChanged)
    Q_PROPERTY(bool checkerboard READ checkerboard WRITE setCheckerboard NOTIFY inputsChanged)
    Q_PROPERTY(double split READ split NOTIFY stateChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY stateChanged)
    Q_PROPERTY(QPointF anchor READ anchor NOTIFY stateChanged)
    Q_PROPERTY(QRectF fittedRect READ fittedRect NOTIFY stateChanged)
    Q_PROPERTY(QString zoomTag READ zoomTag NOTIFY stateChanged)

public:
    explicit CompareViewItem(QQuickItem* parent = nullptr);

    QImage before() const { return m_before; }
    void setBefore(const QImage& image);
    QImage after() const { return m_after; }
    void setAfter(const QImage& image);
    bool checkerboard() const { return m_checkerboard; }
    void setCheckerboard(bool on);

    const CompareState& state() const { return m_state; }
    double split() const { return m_state.split(); }
    // The effective zoom, the factor paint scales the picture by.
    double zoom() const { return m_state.effectiveZoom(); }
    QPointF anchor() const { return m_state.anchor(); }
    // Depends on both the item's size and the after image's size, which is why geometry changes
    // and setAfter emit stateChanged.
    QRectF fittedRect() const { return CompareState::fitted(size(), m_after.size()); }
    QString zoomTag() const { return m_state.zoomTag(); }

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void stateChanged();

protected:
    bool event(QEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void stateUpdated();
    void paintTag(QPainter& painter, const QString& text, QPointF origin, Qt::Alignment align, double width);

    QImage m_before;
    QImage m_after;
    bool m_checkerboard = false;
    CompareState m_state;
    // Set on press and cleared on release; while it is empty, mouse moves do nothing.
    std::optional<QPointF> m_pressAt;
    // True once the pointer has moved at least a pixel since the press.
    bool m_dragging = false;
    // Running product of the current pinch's steps; 1 between pinches.
    double m_pinch = 1;
};

}  // namespace velmora
