#pragma once

#include "Velmora/TextLayer/TextBlock.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <optional>

namespace velmora {

// Snapping of a dragged block onto the paper's centre lines, its safe
// margins and the edges and middles of the other blocks.
namespace TextSnapper {

struct Snap {
    double delta;  // guide − coordinate
    double guide;
};

// The nearest guide strictly closer than `distance` to any coordinate. Ties
// keep the earlier coordinate, then the earlier guide.
std::optional<Snap> nearest(const QList<double>& coordinates, const QList<double>& guides, double distance);

// The paper overlay's sheet: the overlay's size in view points, the sheet in
// millimetres with bleed and the bleed of both sides together.
struct Sheet {
    QSizeF view;
    QSizeF paperMM;
    double bleedMM = 0;
};

inline constexpr double safeMM = 5;
inline constexpr double snapDistance = 7;

struct DragResult {
    QList<TextBlock> blocks;       // the dragged blocks moved, the rest as before
    std::optional<double> guideX;  // where to show a vertical guide line
    std::optional<double> guideY;  // where to show a horizontal guide line
};

// One step of a drag of the blocks in `startPositions` (their positions when
// the drag began) by the translation (tx, ty) in view points: the block
// `pointerBlock` decides the snap, every dragged block moves by the same
// amount, and anchors stay within the sheet (0…1).
DragResult drag(const QList<TextBlock>& blocks, const QHash<QUuid, QPointF>& startPositions, const QUuid& pointerBlock,
                const QPointF& translation, const Sheet& sheet);

}  // namespace TextSnapper

}  // namespace velmora
