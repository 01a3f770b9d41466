/*
 * Applies one align-bar action to the selected blocks, measuring each by the bounds
 * TextRenderer::layout gives it on the caller's canvas and trim height. Horizontal actions rewrite
 * the anchor x as a fraction of the canvas width and, except for centring on the paper, the
 * alignment, so the new anchor is the text's left edge, middle or right edge. Vertical
 * distribution shifts each anchor y by the distance its box moves.
 */
#include "Velmora/TextLayer/TextAligner.h"

#include "Velmora/TextLayer/TextRenderer.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace TextAligner {

void apply(AlignAction action, QList<TextBlock>& blocks, const QSet<QUuid>& ids, const QSizeF& canvas,
           double trimHeightUnits) {
    // Indices in list order, so boxes[k] and selected[k] always describe the same block.
    std::vector<qsizetype> selected;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (ids.contains(blocks[i].id)) selected.push_back(i);
    }
    if (selected.empty()) return;

    std::vector<QRectF> boxes;
    for (qsizetype index : selected)
        boxes.push_back(TextRenderer::layout(blocks[index], canvas, trimHeightUnits).bounds);

    const double width = canvas.width();
    const double height = canvas.height();
    const auto setX = [&](TextAlign alignment, double x) {
        for (qsizetype index : selected) {
            blocks[index].alignment = alignment;
            blocks[index].position.setX(x / width);
        }
    };

    switch (action) {
        case AlignAction::left: {
            double m = boxes.front().left();
            for (const QRectF& box : boxes) m = std::min(m, box.left());
            setX(TextAlign::leading, m);
            break;
        }
        case AlignAction::centerX: {
            QRectF all = boxes.front();
            for (const QRectF& box : boxes) all = all.united(box);
            setX(TextAlign::center, all.center().x());
            break;
        }
        case AlignAction::right: {
            double m = boxes.front().right();
            for (const QRectF& box : boxes) m = std::max(m, box.right());
            setX(TextAlign::trailing, m);
            break;
        }
        case AlignAction::distributeV: {
            if (selected.size() < 3) return;
            std::vector<size_t> order(selected.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return boxes[a].top() < boxes[b].top(); });
            const double top = boxes[order.front()].top();
            const double bottom = boxes[order.back()].bottom();
            double sum = 0;
            for (const QRectF& box : boxes) sum += box.height();
            // The boxes are ordered by top, with ties keeping list order. The first and last keep
            // their tops and the free height is shared out. E.g. tops 0, 40, 100 with heights 20
            // give bottom 120 and space (120 − 0 − 60) / 2 = 30, so only the middle box moves, to
            // 50. Overlapping boxes give a negative space.
            const double space = (bottom - top - sum) / double(order.size() - 1);
            double y = top;
            for (size_t k : order) {
                TextBlock& block = blocks[selected[k]];
                block.position.setY(block.position.y() + (y - boxes[k].top()) / height);
                y += space + boxes[k].height();
            }
            break;
        }
        case AlignAction::paperCenter:
            for (size_t k = 0; k < selected.size(); ++k) {
                TextBlock& block = blocks[selected[k]];
                block.position.setX(block.position.x() + (width / 2 - boxes[k].center().x()) / width);
            }
            break;
    }
}

}  // namespace TextAligner

}  // namespace velmora
