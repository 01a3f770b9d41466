/*
 * Declares the preview item's QML interface: nine writable inputs and the read-only values derived
 * from them. All of these share the inputsChanged notifier, so any input change makes QML re-read
 * every derived value. dragging has its own signal. Derived getters compute from m_geometry and
 * the item's size on each read; nothing is cached.
 */
#pragma once

#include "Velmora/Window/PaperGeometry.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

// The picture on its sheet as it will be printed: faded where a fill-mode
// picture falls outside the sheet, the print-colour mask over it, the dashed
// trim line when the plan has bleed. Dragging an overflowing picture moves
// the crop; the new focus goes out through focusDragged only.
class PaperPreviewItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY inputsChanged)
    Q_PROPERTY(QImage mask READ mask WRITE setMask NOTIFY inputsChanged)
    Q_PROPERTY(double paperWidthMM READ paperWidthMM WRITE setPaperWidthMM NOTIFY inputsChanged)
    Q_PROPERTY(double paperHeightMM READ paperHeightMM WRITE setPaperHeightMM NOTIFY inputsChanged)
    Q_PROPERTY(bool bleed READ bleed WRITE setBleed NOTIFY inputsChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY inputsChanged)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent NOTIFY inputsChanged)
    Q_PROPERTY(QPointF focusPoint READ focusPoint WRITE setFocusPoint NOTIFY inputsChanged)
    Q_PROPERTY(QString presetId READ presetId WRITE setPresetId NOTIFY inputsChanged)
    Q_PROPERTY(bool overflows READ overflows NOTIFY inputsChanged)
    Q_PROPERTY(QRectF sheetRect READ sheetRect NOTIFY inputsChanged)
    Q_PROPERTY(QRectF placedRect READ placedRect NOTIFY inputsChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY inputsChanged)
    Q_PROPERTY(QString legend READ legend NOTIFY inputsChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    explicit PaperPreviewItem(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    // Also copies the image's pixel size into the geometry, which place and overflows read.
    void setImage(const QImage& image);
    QImage mask() const { return m_mask; }
    // Drawn into the same rectangle as the picture, so it is stretched to that rectangle whatever
    // its own size.
    void setMask(const QImage& mask);
    double paperWidthMM() const { return m_geometry.paperWidthMM; }
    void setPaperWidthMM(double mm);
    double paperHeightMM() const { return m_geometry.paperHeightMM; }
    void setPaperHeightMM(double mm);
    bool bleed() const { return m_geometry.bleed; }
    void setBleed(bool on);
    bool fill() const { return m_geometry.fill; }
    void setFill(bool on);
    bool transparent() const { return m_transparent; }
    // When on, the sheet is cleared instead of filled white.
    void setTransparent(bool on);
    QPointF focusPoint() const { return m_geometry.focus; }
    // Used for placement only in fill mode; in fit mode place centres the picture regardless.
    void setFocusPoint(QPointF focus);
    QString presetId() const { return m_presetId; }
    void setPresetId(const QString& id);

    // Read-only access to the full geometry for C++ callers.
    const PaperGeometry& geometry() const { return m_geometry; }
    bool overflows() const { return m_geometry.overflows(); }
    QRectF sheetRect() const { return m_geometry.sheet(size()); }
    QRectF placedRect() const { return m_geometry.place(sheetRect()); }
    QString sizeText() const { return m_geometry.sizeText(m_presetId); }
    QString legend() const { return m_geometry.legend(); }
    // True from the first move past the threshold on an overflowing picture until the button is
    // released.
    bool dragging() const { return m_dragStart.has_value(); }

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void draggingChanged();
    // Emitted on each move during a drag. The value is clamped to 0–1 per axis.
    void focusDragged(QPointF focus);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void changed();
    void updateCursor(bool inside);

    QImage m_image;
    QImage m_mask;
    bool m_transparent = false;
    QString m_presetId;
    PaperGeometry m_geometry;
    // Kept so changed() can refresh the cursor with the current hover state.
    bool m_hovering = false;
    // Set on press and cleared on release. Moves without a press are ignored.
    std::optional<QPointF> m_pressAt;
    std::optional<QPointF> m_dragStart;  // the focus when the drag began
};

}  // namespace velmora
