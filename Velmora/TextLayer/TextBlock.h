#pragma once

#include "Velmora/TextLayer/TextEnums.h"
#include "Velmora/TextLayer/TextItem.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>

namespace velmora {

// A group of lines moved, scaled and aligned as one. Positions are fractions
// of the whole sheet (bleed included) from its top-left corner; sizes are
// fractions of the trim height.
struct TextBlock {
    QUuid id;
    QList<TextItem> items;
    TextAlign alignment = TextAlign::center;
    // The anchor: x is where lines start, centre or end (by alignment), y is
    // the vertical middle of the whole block.
    QPointF position{0.5, 0.5};
    // Title font size as a fraction of the trim height.
    double scale = 0.1;
    // Extra space before every item but the first, in title sizes.
    double gap = 0;

    // The one-line caption of the block list.
    QString summary() const;

    // A line as it starts when added to this block with `role`: the role's
    // size and font, its starting words, the first line's colour and effect
    // (white with a shadow in an empty block) and a fresh id.
    TextItem newItem(TextRole role) const;

    // Exact comparison of every field (QPointF's own == is fuzzy).
    friend bool operator==(const TextBlock& x, const TextBlock& y) {
        return x.id == y.id && x.items == y.items && x.alignment == y.alignment && x.position.x() == y.position.x() &&
               x.position.y() == y.position.y() && x.scale == y.scale && x.gap == y.gap;
    }
};

// True when `text` holds nothing but white space and line breaks.
bool isBlankText(const QString& text);

}  // namespace velmora
