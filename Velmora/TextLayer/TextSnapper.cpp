/*
 * Snaps one drag step of text blocks onto guides. drag() moves the pointer block to its unsnapped
 * spot and lays it out to get its box. It collects guides from the paper's centre and safe-margin
 * lines and from the edges and centres of every block not being dragged. Then it snaps x and y
 * separately through nearest() and adds the same snap offset to the translation of every dragged
 * block.
 */
#include "Velmora/TextLayer/TextSnapper.h"

#include "Velmora/TextLayer/TextRenderer.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace TextSnapper {

std::optional<Snap> nearest(const QList<double>& coordinates, const QList<double>& guides, double distance) {
    std::optional<Snap> best;
    for (double e : coordinates) {
        for (double g : guides) {
            const double diff = g - e;
            // The negated test also rejects NaN differences, and a guide exactly at `distance`
            // does not snap.
            if (!(std::abs(diff) < distance)) continue;
            if (!best || std::abs(diff) < std::abs(best->delta)) best = Snap{diff, g};
        }
    }
    return best;
}

DragResult drag(const QList<TextBlock>& blocks, const QHash<QUuid, QPointF>& startPositions, const QUuid& pointerBlock,
                const QPointF& translation, const Sheet& sheet) {
    DragResult result{blocks, std::nullopt, std::nullopt};
    const double w = sheet.view.width();
    const double h = sheet.view.height();
    const auto pointer =
        std::find_if(blocks.begin(), blocks.end(), [&](const TextBlock& b) { return b.id == pointerBlock; });
    // An unknown pointer block, a pointer block that is not being dragged, or an empty view or
    // paper returns the blocks unchanged with no guides.
    if (pointer == blocks.end() || !startPositions.contains(pointerBlock) || !(w > 0) || !(h > 0) ||
        !(sheet.paperMM.height() > 0))
        return result;

    // Example: a view 420 high over paper 210 mm high gives 2 points per mm; with 6 mm bleed the
    // trim is 408 points, and the inset below is 2 × (3 + 5) = 16.
    const double perMM = h / sheet.paperMM.height();
    const double trimHeight = perMM * (sheet.paperMM.height() - sheet.bleedMM);

    TextBlock moved = *pointer;
    const QPointF start = startPositions.value(pointerBlock);
    moved.position = QPointF(start.x() + translation.x() / w, start.y() + translation.y() / h);
    const QRectF box = TextRenderer::layout(moved, sheet.view, trimHeight).bounds;

    const double inset = perMM * (sheet.bleedMM / 2 + safeMM);
    QList<double> guidesX{w / 2, inset, w - inset};
    QList<double> guidesY{h / 2, inset, h - inset};
    for (const TextBlock& block : blocks) {
        // Dragged blocks are skipped, so a block never snaps to itself or to the others moving
        // with it.
        if (startPositions.contains(block.id)) continue;
        const QRectF fixed = TextRenderer::layout(block, sheet.view, trimHeight).bounds;
        guidesX << fixed.left() << fixed.center().x() << fixed.right();
        guidesY << fixed.top() << fixed.center().y() << fixed.bottom();
    }

    const auto snapX = nearest({box.left(), box.center().x(), box.right()}, guidesX, snapDistance);
    const auto snapY = nearest({box.top(), box.center().y(), box.bottom()}, guidesY, snapDistance);
    if (snapX) result.guideX = snapX->guide;
    if (snapY) result.guideY = snapY->guide;
    // An axis with no guide in reach keeps the raw translation.
    const double dx = snapX ? snapX->delta : 0.0;
    const double dy = snapY ? snapY->delta : 0.0;

    for (TextBlock& block : result.blocks) {
        const auto it = startPositions.constFind(block.id);
        if (it == startPositions.constEnd()) continue;
        // The clamp comes after the snap, so a block pushed past the sheet edge can end up off its
        // guide.
        block.position = QPointF(std::clamp(it->x() + (translation.x() + dx) / w, 0.0, 1.0),
                                 std::clamp(it->y() + (translation.y() + dy) / h, 0.0, 1.0));
    }
    return result;
}

}  // namespace TextSnapper

}  // namespace velmora
