/*
 * Draws the AppModel's text blocks over the paper preview and lets the pointer select and drag
 * them. Blocks are laid out by TextRenderer against the item's size and a trim height derived from
 * the paper height and bleed. Drags go through TextSnapper, which returns the moved blocks and
 * optional guide lines; the blocks are written back to the model. Motions (a glide after an align,
 * an appearance after an add, the leaving of removed blocks) are held in m_motions and timed by
 * now(), and a 16 ms timer repaints while any of them runs. Without a model from setWindowModel,
 * nothing paints or hits.
 */
#include "Velmora/Window/TextOverlay.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/TextLayer/TextCanvas.h"
#include "Velmora/TextLayer/TextSnapper.h"
#include "Velmora/Window/Palette.h"
#include "Velmora/Window/TextPanelModel.h"
#include "Velmora/Window/Texts.h"
#include "Velmora/Window/WindowModel.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <utility>

namespace velmora {

namespace {

constexpr double frameRadius = 4;
constexpr double primaryFrameWidth = 1.5;
constexpr double frameWidth = 1;
constexpr double guideWidth = 1;
// This gives roughly 60 repaints a second (1000 / 16 = 62.5) while a motion runs.
constexpr int frameIntervalMs = 16;

// Draws with the appearance's opacity, grown about `centre`.
void applyAppearance(QPainter& painter, const BlockMotions::Appearance& look, QPointF centre) {
    // Multiplies into the current opacity, so a block's appearance and its line's appearance
    // compound: 0.5 then 0.5 gives 0.25.
    painter.setOpacity(painter.opacity() * look.opacity);
    if (look.scale == 1) return;
    // Moving the centre to the origin first makes the scale grow about the centre instead of the
    // item's top-left corner.
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
}

}  // namespace

TextOverlay::TextOverlay(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
    m_clock.start();
    m_frames.setInterval(frameIntervalMs);
    connect(&m_frames, &QTimer::timeout, this, &TextOverlay::nextFrame);
}

void TextOverlay::setWindowModel(QObject* adapter) {
    m_windowModel = adapter;
    // Any object that is not a WindowModel detaches both the model and the panel.
    const auto* window = qobject_cast<WindowModel*>(adapter);
    setModel(window ? &window->model() : nullptr);
    connectPanel(window ? window->textPanel() : nullptr);
}

void TextOverlay::connectPanel(QObject* panel) {
    if (m_panel == panel) return;
    // Drops every connection from the old panel to this item before taking the new one.
    if (m_panel) disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (auto* text = qobject_cast<TextPanelModel*>(panel)) {
        connect(text, &TextPanelModel::aligned, this, &TextOverlay::glideFrom);
        // The panel sends the id as a string. A string that does not parse gives a null id, which
        // appear ignores.
        connect(text, &TextPanelModel::added, this, [this](const QString& id) { appear(QUuid::fromString(id)); });
    }
}

void TextOverlay::setModel(AppModel* model) {
    if (m_model == model) return;
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Motions in flight end before the model changes. m_shownBlocks is reset as the baseline
    // against which blocksChanged spots removals.
    finishMotions();
    m_shownBlocks = m_model ? m_model->blocks() : QList<TextBlock>();
    if (m_model) {
        connect(m_model, &AppModel::blocksChanged, this, &TextOverlay::blocksChanged);
        for (auto signal : {&AppModel::selectedBlockIDsChanged, &AppModel::primaryBlockIDChanged})
            connect(m_model, signal, this, [this] { update(); });
    }
    emit inputsChanged();
    update();
}

void TextOverlay::setPaperWidthMM(double mm) {
    m_paperMM.setWidth(mm);
    emit inputsChanged();
    update();
}

void TextOverlay::setPaperHeightMM(double mm) {
    m_paperMM.setHeight(mm);
    emit inputsChanged();
    update();
}

void TextOverlay::setBleedMM(double mm) {
    m_bleedMM = mm;
    emit inputsChanged();
    update();
}

QString TextOverlay::help() { return WindowTexts::overlayHelp; }

void TextOverlay::glideFrom(const QList<TextBlock>& before) {
    // A laid-out size and a positive trim height are needed, because the shift below is divided by
    // width and height.
    if (!m_model || size().isEmpty() || !(trimHeight() > 0)) return;
    // The position that would draw today's layout where the old box stood.
    QHash<QUuid, QPointF> from;
    for (const TextBlock& old : before) {
        const TextBlock block = m_model->block(old.id, TextBlock{});
        // A block that is no longer in the model comes back as the fallback, whose id does not
        // match, so it is skipped.
        if (block.id != old.id) continue;
        const QPointF shift = layoutOf(old).bounds.center() - layoutOf(block).bounds.center();
        // Positions are fractions of the item's size. For example, an old box centred at x 200 and
        // a new one at x 300 on a 1000-point-wide item give a shift of -100, so the glide starts
        // 0.1 left of the block's position.
        from.insert(block.id, block.position + QPointF(shift.x() / width(), shift.y() / height()));
    }
    m_motions.glide(from, m_model->blocks(), now());
    startFrames();
}

void TextOverlay::appear(const QUuid& id) {
    if (id.isNull()) return;
    m_motions.appear(id, now());
    startFrames();
}

// An override from setClock replaces the elapsed timer, so a caller can freeze motions at a chosen
// moment.
qint64 TextOverlay::now() const { return m_clockOverride ? m_clockOverride() : m_clock.elapsed(); }

void TextOverlay::setClock(std::function<qint64()> clock) {
    m_clockOverride = std::move(clock);
    update();
}

void TextOverlay::startFrames() {
    update();
    // It repaints once even when nothing moves. The timer starts only if a motion is still running
    // at now(), and animatingChanged fires only on that start.
    if (m_frames.isActive() || !m_motions.running(now())) return;
    m_frames.start();
    emit animatingChanged();
}

void TextOverlay::nextFrame() {
    update();
    // Once no motion runs, finishMotions stops the timer.
    if (!m_motions.running(now())) finishMotions();
}

void TextOverlay::finishMotions() {
    m_motions.finish();
    // m_motions.finish() runs even when the timer is idle. The signal and the repaint follow only
    // when the timer was running.
    if (!m_frames.isActive()) return;
    m_frames.stop();
    emit animatingChanged();
    update();
}

void TextOverlay::blocksChanged() {
    const QList<TextBlock>& blocks = m_model->blocks();
    const qint64 at = now();
    bool gone = false;
    for (const TextBlock& old : std::as_const(m_shownBlocks)) {
        const bool kept =
            std::any_of(blocks.cbegin(), blocks.cend(), [&](const TextBlock& b) { return b.id == old.id; });
        if (kept) continue;
        // Each block shown before but missing now leaves from its drawn position, so a block
        // caught mid-glide leaves from where it was seen.
        m_motions.leave(drawnBlock(old), at);
        gone = true;
    }
    m_motions.keep(blocks);
    // This list becomes the baseline for the next call.
    m_shownBlocks = blocks;
    if (gone)
        startFrames();
    else
        update();
}

QPointF TextOverlay::drawnPosition(const TextBlock& block) const {
    return block.position + m_motions.offset(block.id, now());
}

TextBlock TextOverlay::drawnBlock(const TextBlock& block) const {
    TextBlock drawn = block;
    drawn.position = drawnPosition(block);
    return drawn;
}

double TextOverlay::trimHeight() const {
    // A non-positive or NaN height gives 0, because the negated comparison also catches NaN.
    // Callers treat 0 as nothing to draw.
    if (!(m_paperMM.height() > 0)) return 0;
    return TextCanvas::previewTrimHeight(height(), m_paperMM.height(), m_bleedMM);
}

TextRenderer::Layout TextOverlay::layoutOf(const TextBlock& block) const {
    return TextRenderer::layout(block, size(), trimHeight());
}

QRectF TextOverlay::hitArea(const TextBlock& block) const {
    // The frames and the hit test use this same rectangle, grown by hitMarginX and hitMarginY
    // beyond the text's bounds.
    return layoutOf(block).bounds.adjusted(-hitMarginX, -hitMarginY, hitMarginX, hitMarginY);
}

std::optional<QUuid> TextOverlay::blockAt(QPointF point) const {
    if (!m_model || size().isEmpty()) return std::nullopt;
    const QList<TextBlock>& blocks = m_model->blocks();
    // Searched from last to first. Blocks are drawn in list order, so where blocks overlap, the
    // one drawn on top wins.
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it)
        if (hitArea(*it).contains(point)) return it->id;
    return std::nullopt;
}

bool TextOverlay::beginDrag(QPointF point, bool extend) {
    const std::optional<QUuid> id = blockAt(point);
    if (!id) return false;
    // The press took the block where the model has it: nothing glides on.
    finishMotions();
    // Pressing a selected block without Ctrl keeps the selection, so that
    // several blocks can be dragged together by any one of them.
    if (!extend && m_model->selectedBlockIDs().contains(*id))
        m_model->setPrimaryBlockID(*id);
    else
        m_model->select(*id, extend);

    // Records the start position of the pressed block and of every selected block. dragBy moves
    // them all from these starts, so each translation is the total since the press.
    m_dragStart.clear();
    for (const TextBlock& block : m_model->blocks())
        if (block.id == *id || m_model->selectedBlockIDs().contains(block.id))
            m_dragStart.insert(block.id, block.position);
    m_pointerBlock = *id;
    emit dragChanged();
    // Runs the snapper once with no translation, so the guides and blocks reflect the press before
    // any move.
    dragBy({0, 0});
    return true;
}

void TextOverlay::dragBy(QPointF translation) {
    // Does nothing outside a drag, because m_dragStart is empty then.
    if (!m_model || !m_dragStart.contains(m_pointerBlock)) return;
    const TextSnapper::Sheet sheet{size(), m_paperMM, m_bleedMM};
    const TextSnapper::DragResult result =
        TextSnapper::drag(m_model->blocks(), m_dragStart, m_pointerBlock, translation, sheet);
    m_guideX = result.guideX;
    m_guideY = result.guideY;
    // Writes back only when the snapper returned different blocks, so a pointer that moved nothing
    // leaves the model untouched.
    if (result.blocks != m_model->blocks()) m_model->setBlocks(result.blocks);
    update();
}

void TextOverlay::endDrag() {
    // dragChanged fires only if a drag was under way.
    const bool was = dragging();
    m_dragStart.clear();
    m_pointerBlock = QUuid();
    m_guideX.reset();
    m_guideY.reset();
    if (was) emit dragChanged();
    update();
}

void TextOverlay::drawBlocks(QPainter& painter) const {
    if (!m_model || size().isEmpty() || !(trimHeight() > 0)) return;
    const qint64 at = now();
    // Underneath the blocks that stay.
    for (const BlockMotions::Leaving& gone : m_motions.leaving(at)) {
        // Leaving blocks keep the drawn position they had when they were removed.
        const TextRenderer::Layout layout = layoutOf(gone.block);
        painter.save();
        applyAppearance(painter, gone.look, layout.bounds.center());
        for (const TextRenderer::PlacedLine& line : layout.lines) TextRenderer::draw(line, painter, size());
        painter.restore();
    }
    for (const TextBlock& block : m_model->blocks()) {
        // Laid out at the drawn position, so a gliding block's offset applies to its text.
        const TextRenderer::Layout layout = layoutOf(drawnBlock(block));
        painter.save();
        applyAppearance(painter, m_motions.appearance(block.id, at), layout.bounds.center());
        for (const TextRenderer::PlacedLine& line : layout.lines) {
            painter.save();
            // Each line's appearance is nested inside its block's and scales about the line's own
            // centre.
            applyAppearance(painter, m_motions.appearance(line.item.id, at), line.rect.center());
            TextRenderer::draw(line, painter, size());
            painter.restore();
        }
        painter.restore();
    }
}

void TextOverlay::drawFrames(QPainter& painter) const {
    // Called only from paint, after the model check there.
    const QSet<QUuid>& selected = m_model->selectedBlockIDs();
    for (const TextBlock& block : m_model->blocks()) {
        // Unselected frames are invisible; their hit areas are not.
        if (!selected.contains(block.id)) continue;
        const bool primary = m_model->primaryBlockID() == block.id;
        QPen pen(Palette::accent(), primary ? primaryFrameWidth : frameWidth);
        // Qt counts dashes in pen widths.
        pen.setDashPattern({5 / pen.widthF(), 4 / pen.widthF()});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(hitArea(drawnBlock(block)), frameRadius, frameRadius);
    }
}

void TextOverlay::paint(QPainter* painter) {
    if (!m_model || !(trimHeight() > 0)) return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawBlocks(*painter);
    // Guides are one point thick and span the whole item at the snapper's x or y.
    if (m_guideX) painter->fillRect(QRectF(*m_guideX, 0, guideWidth, height()), Palette::accent());
    if (m_guideY) painter->fillRect(QRectF(0, *m_guideY, width(), guideWidth), Palette::accent());
    // Frames come last, so they sit over both the text and the guides.
    drawFrames(*painter);
}

void TextOverlay::mousePressEvent(QMouseEvent* event) {
    // Drags are measured from this point, so each move passes the total offset since the press.
    m_pressAt = event->position();
    // Ctrl adds the pressed block to the selection instead of replacing it.
    if (!beginDrag(event->position(), event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the paper preview below moves the crop
        return;
    }
    // A text field keeps no focus here: the delete keys now mean the blocks.
    forceActiveFocus(Qt::MouseFocusReason);
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TextOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (dragging()) dragBy(event->position() - m_pressAt);
}

void TextOverlay::mouseReleaseEvent(QMouseEvent* event) {
    endDrag();
    // Puts back the open hand or the default cursor after the closed hand, depending on what is
    // under the pointer.
    setOverBlock(blockAt(event->position()).has_value());
}

// A popup or another item took the pointer: the drag ends where it is.
void TextOverlay::mouseUngrabEvent() {
    if (!dragging()) return;
    endDrag();
    unsetCursor();
}

void TextOverlay::hoverMoveEvent(QHoverEvent* event) { setOverBlock(blockAt(event->position()).has_value()); }

void TextOverlay::hoverLeaveEvent(QHoverEvent*) { setOverBlock(false); }

void TextOverlay::setOverBlock(bool over) {
    // The cursor is set on every call, but the signal fires only on a change.
    if (over)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    if (m_overBlock == over) return;
    m_overBlock = over;
    emit overBlockChanged();
}

}  // namespace velmora
