#pragma once

#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/Window/BlockMotions.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace velmora {

class AppModel;

// The text blocks drawn over the sheet exactly as they print, through the
// text layer's own layout and drawing. Each block has a hit area around its
// box: pressing it selects the block (Ctrl extends the selection) and drags
// every selected block, snapping onto the paper's centre lines, its safe
// margins and the other blocks. The overlay covers the whole sheet, bleed
// included; presses outside every hit area go on to the items below.
//
// Aligned blocks glide to their new places, added blocks and lines come in
// with a short fade and deleted blocks go out with one (BlockMotions). Only
// the drawing moves: hit areas, snapping and the print use the model's final
// blocks, so a press during a glide takes the block where it is going, a
// fading block is already out of reach, and a press ends every motion.
class TextOverlay : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The window's adapter (WindowModel); the overlay edits its model.
    Q_PROPERTY(QObject* windowModel READ windowModel WRITE setWindowModel NOTIFY inputsChanged)
    Q_PROPERTY(double paperWidthMM READ paperWidthMM WRITE setPaperWidthMM NOTIFY inputsChanged)
    Q_PROPERTY(double paperHeightMM READ paperHeightMM WRITE setPaperHeightMM NOTIFY inputsChanged)
    Q_PROPERTY(double bleedMM READ bleedMM WRITE setBleedMM NOTIFY inputsChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
    Q_PROPERTY(bool overBlock READ overBlock NOTIFY overBlockChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(QString help READ help CONSTANT)

public:
    // Around a block's box, so that thin lines are easy to catch.
    static constexpr double hitMarginX = 8;
    static constexpr double hitMarginY = 6;

    explicit TextOverlay(QQuickItem* parent = nullptr);

    QObject* windowModel() const { return m_windowModel; }
    void setWindowModel(QObject* adapter);
    // The model directly, for tests and the adapter alike.
    void setModel(AppModel* model);
    double paperWidthMM() const { return m_paperMM.width(); }
    void setPaperWidthMM(double mm);
    double paperHeightMM() const { return m_paperMM.height(); }
    void setPaperHeightMM(double mm);
    double bleedMM() const { return m_bleedMM; }
    void setBleedMM(double mm);
    bool dragging() const { return !m_dragStart.isEmpty(); }
    bool overBlock() const { return m_overBlock; }
    static QString help();
    bool animating() const { return m_frames.isActive(); }

    // Blocks drawn elsewhere in `before` glide to where the model has them
    // now. What glides is the drawn box: an alignment that changed with the
    // move (left align turns centred lines leading) shows at once.
    void glideFrom(const QList<TextBlock>& before);
    // A block, or a line of one, just added.
    void appear(const QUuid& id);
    // Where the block is drawn now: its position, or on its way there.
    QPointF drawnPosition(const TextBlock& block) const;
    // The milliseconds the motions follow; an empty function restores the
    // real clock. Lets a diagnostic picture hold a glide partway.
    void setClock(std::function<qint64()> clock);

    // The trim height in view points: what every text size is a fraction of.
    double trimHeight() const;
    TextRenderer::Layout layoutOf(const TextBlock& block) const;
    QRectF hitArea(const TextBlock& block) const;
    // The topmost block (the last drawn) whose hit area holds the point.
    std::optional<QUuid> blockAt(QPointF point) const;
    std::optional<double> guideX() const { return m_guideX; }
    std::optional<double> guideY() const { return m_guideY; }

    // A drag as the mouse drives it; a press is already its first step, so a
    // click near a guide snaps. beginDrag returns false when no block is at
    // the point (the press is not the overlay's).
    bool beginDrag(QPointF point, bool extend);
    void dragBy(QPointF translation);
    void endDrag();

    // Every block as printed, top-left origin, canvas = this item's size.
    void drawBlocks(QPainter& painter) const;
    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void dragChanged();
    void overBlockChanged();
    void animatingChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void setOverBlock(bool over);
    void connectPanel(QObject* panel);
    void startFrames();
    void nextFrame();
    void finishMotions();
    // Blocks gone from the model since the last change fade out.
    void blocksChanged();
    qint64 now() const;
    // The block as drawn in this frame.
    TextBlock drawnBlock(const TextBlock& block) const;
    void drawFrames(QPainter& painter) const;

    QPointer<QObject> m_windowModel;
    QPointer<AppModel> m_model;
    QSizeF m_paperMM;
    double m_bleedMM = 0;
    QHash<QUuid, QPointF> m_dragStart;  // start positions of the dragged blocks
    QUuid m_pointerBlock;               // the block under the pointer: it decides the snap
    QPointF m_pressAt;
    std::optional<double> m_guideX;
    std::optional<double> m_guideY;
    bool m_overBlock = false;
    BlockMotions m_motions;
    QList<TextBlock> m_shownBlocks;  // the model's blocks at its last change
    QElapsedTimer m_clock;
    std::function<qint64()> m_clockOverride;
    QTimer m_frames;
    QPointer<QObject> m_panel;
};

}  // namespace velmora
