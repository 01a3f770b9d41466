/*
 * Checks TextAligner and TextSnapper against laid-out text blocks. Blank blocks built by box have
 * exactly known bounds, so alignment, distribution and snapping results can be compared with
 * hand-computed coordinates. textBlock gives real two-line text for checks on single lines.
 * TextAligner::apply rewrites positions and alignments of the selected blocks in place.
 * TextSnapper::nearest picks the closest guide within a distance, and TextSnapper::drag moves the
 * blocks in its start map by the pointer offset plus any snap, reporting the guides it used.
 */
#include "Velmora/TextLayer/TextAligner.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/TextLayer/TextSnapper.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A blank block lays out as a box 2 × unit wide and unit high centred on its
// anchor, which makes boxes exact: with trim height 1000 and scale s the box
// is 2000 s × 1000 s.
TextBlock box(double centreX, double centreY, double height, const QSizeF& canvas, double trim = 1000) {
    TextBlock b;
    b.id = QUuid::createUuid();
    TextItem blank;
    blank.id = QUuid::createUuid();
    blank.text = " ";
    b.items = {blank};
    b.alignment = TextAlign::center;
    // Position is the centre as a fraction of the canvas; scale is the height over the trim
    // height, so height 10 with trim 1000 gives 0.01.
    b.position = QPointF(centreX / canvas.width(), centreY / canvas.height());
    b.scale = height / trim;
    return b;
}

QRectF boundsOf(const TextBlock& b, const QSizeF& canvas, double trim = 1000) {
    return TextRenderer::layout(b, canvas, trim).bounds;
}

// Two lines of different length, so under centred or trailing alignment the lines start at
// different x and line-level checks mean something.
TextBlock textBlock(const QString& text, TextAlign alignment, QPointF position) {
    TextBlock b;
    b.id = QUuid::createUuid();
    b.alignment = alignment;
    b.position = position;
    b.scale = 0.05;
    TextItem a = b.newItem(TextRole::title);
    a.text = text;
    TextItem c = b.newItem(TextRole::body);
    c.text = "짧게";
    b.items = {a, c};
    return b;
}

// Selects every block in the list.
QSet<QUuid> idsOf(const QList<TextBlock>& blocks) {
    QSet<QUuid> ids;
    for (const TextBlock& b : blocks) ids.insert(b.id);
    return ids;
}

// A square 1000-point canvas; with trim 1000 each box height equals its argument.
const QSizeF canvas(1000, 1000);

}  // namespace

TEST(TextAligner, DistributeSpacesBoxesEqually) {
    // Tops 10, 40, 100, heights 10: space 35, the middle box moves to 55.
    QList<TextBlock> blocks{box(500, 105, 10, canvas), box(300, 15, 10, canvas), box(700, 45, 10, canvas)};
    const QList<TextBlock> before = blocks;
    // Sorted by top the order is blocks[1], blocks[2], blocks[0]. The outer two stay put, and the
    // span 10 to 110 minus heights of 30 leaves 70 for two gaps.
    TextAligner::apply(AlignAction::distributeV, blocks, idsOf(blocks), canvas, 1000);
    EXPECT_NEAR(boundsOf(blocks[1], canvas).top(), 10, 1e-9);
    EXPECT_NEAR(boundsOf(blocks[2], canvas).top(), 55, 1e-9);
    EXPECT_NEAR(boundsOf(blocks[0], canvas).top(), 100, 1e-9);
    // Vertical distribution must leave x and alignment untouched.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].position.x(), before[i].position.x());
        EXPECT_EQ(blocks[i].alignment, before[i].alignment);
    }

    // Overlapping boxes get a negative space: tops 0, 5, 10, heights 20.
    QList<TextBlock> overlapping{box(500, 10, 20, canvas), box(500, 15, 20, canvas), box(500, 20, 20, canvas)};
    // Span 0 to 30 minus heights of 60 leaves -30, so each gap is -15 and the middle top is 0 + 20
    // - 15 = 5.
    TextAligner::apply(AlignAction::distributeV, overlapping, idsOf(overlapping), canvas, 1000);
    EXPECT_NEAR(boundsOf(overlapping[1], canvas).top(), 5, 1e-9);
}

TEST(TextAligner, DistributeNeedsThreeBlocksAndKeepsEqualTopsInListOrder) {
    QList<TextBlock> two{box(500, 15, 10, canvas), box(500, 200, 10, canvas)};
    const QList<TextBlock> before = two;
    // With two blocks there is nothing between them to space, so the list must come back
    // unchanged.
    TextAligner::apply(AlignAction::distributeV, two, idsOf(two), canvas, 1000);
    EXPECT_EQ(two, before);

    // Equal tops keep list order: the first listed stays the first.
    QList<TextBlock> tied{box(100, 15, 10, canvas), box(300, 15, 10, canvas), box(500, 115, 10, canvas)};
    // Tops 10, 10, 110: span 10 to 120 minus heights of 30 leaves 80, so gaps are 40 and the tops
    // become 10, 60, 110.
    TextAligner::apply(AlignAction::distributeV, tied, idsOf(tied), canvas, 1000);
    EXPECT_NEAR(boundsOf(tied[0], canvas).top(), 10, 1e-9);
    EXPECT_NEAR(boundsOf(tied[1], canvas).top(), 60, 1e-9);
    EXPECT_NEAR(boundsOf(tied[2], canvas).top(), 110, 1e-9);
}

TEST(TextAligner, HorizontalActionsSetAlignmentAndAnchor) {
    // Boxes from 30 to 130 and from 50 to 250.
    const QList<TextBlock> start{box(80, 100, 50, canvas), box(150, 400, 100, canvas)};
    // Left takes the smallest left edge, 30. Centre takes the middle of the union 30 to 250, which
    // is 140. Right takes the largest right edge, 250. Each also sets the alignment that makes the
    // anchor that edge or centre.
    const struct {
        AlignAction action;
        TextAlign alignment;
        double x;
    } cases[] = {
        {AlignAction::left, TextAlign::leading, 30},
        {AlignAction::centerX, TextAlign::center, 140},
        {AlignAction::right, TextAlign::trailing, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.shortLabel().toStdString());
        QList<TextBlock> blocks = start;
        TextAligner::apply(c.action, blocks, idsOf(blocks), canvas, 1000);
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].alignment, c.alignment);
            // Anchor x is normalised by the canvas width, so 250 points becomes 0.25.
            EXPECT_DOUBLE_EQ(blocks[i].position.x(), c.x / canvas.width());
            EXPECT_EQ(blocks[i].position.y(), start[i].position.y());
        }
    }
}

TEST(TextAligner, LeftMakesCentredLinesStartTogether) {
    QList<TextBlock> blocks{textBlock("아메리카노 라떼", TextAlign::center, {0.5, 0.3}),
                            textBlock("커피", TextAlign::center, {0.6, 0.6})};
    // m is the leftmost block edge before aligning; afterwards every line, not only the widest
    // line of each block, must start there.
    const double m = std::min(boundsOf(blocks[0], canvas).left(), boundsOf(blocks[1], canvas).left());
    TextAligner::apply(AlignAction::left, blocks, idsOf(blocks), canvas, 1000);
    for (const TextBlock& b : blocks)
        for (const auto& line : TextRenderer::layout(b, canvas, 1000).lines) EXPECT_NEAR(line.rect.left(), m, 1e-9);
}

TEST(TextAligner, PaperCentreCentresEachBlockOnItsOwn) {
    QList<TextBlock> blocks{textBlock("왼쪽 블록", TextAlign::leading, {0.1, 0.5}),
                            textBlock("오른쪽에 있는 블록", TextAlign::trailing, {0.9, 0.52})};
    const QList<TextBlock> before = blocks;
    // Each block is centred on the canvas middle by itself, keeping its alignment and y.
    TextAligner::apply(AlignAction::paperCenter, blocks, idsOf(blocks), canvas, 1000);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(boundsOf(blocks[i], canvas).center().x(), 500, 1e-9);
        EXPECT_EQ(blocks[i].alignment, before[i].alignment);
        EXPECT_EQ(blocks[i].position.y(), before[i].position.y());
    }
}

TEST(TextAligner, OnlySelectedBlocksChange) {
    QList<TextBlock> blocks{box(80, 100, 50, canvas), box(150, 400, 100, canvas), box(600, 700, 40, canvas)};
    const QList<TextBlock> before = blocks;
    for (auto action : AlignAction::allCases) {
        QList<TextBlock> copy = blocks;
        // An id matching no block, and an empty selection, must each leave every action without
        // effect.
        TextAligner::apply(action, copy, {QUuid::createUuid()}, canvas, 1000);  // a deleted block's id
        EXPECT_EQ(copy, before);
        TextAligner::apply(action, copy, {}, canvas, 1000);
        EXPECT_EQ(copy, before);
    }
    // The unknown id mixed in is ignored; the rightmost edge of the two chosen blocks, 250,
    // becomes the anchor 0.25.
    TextAligner::apply(AlignAction::right, blocks, {blocks[0].id, blocks[1].id, QUuid::createUuid()}, canvas, 1000);
    EXPECT_EQ(blocks[2], before[2]);
    EXPECT_DOUBLE_EQ(blocks[0].position.x(), 0.25);
}

TEST(TextSnapper, Nearest) {
    using L = QList<double>;
    // Cases for a distance of 7: delta is guide minus coordinate, exactly 7 away does not count,
    // and ties go first to the earlier coordinate, then to the earlier guide.
    const struct {
        const char* name;
        L coordinates;
        L guides;
        std::optional<TextSnapper::Snap> expected;
    } cases[] = {
        {"exactly the distance away does not snap", {100}, {107}, std::nullopt},
        {"just inside snaps", {100}, {106.99}, TextSnapper::Snap{6.99, 106.99}},
        {"below as well", {100}, {93.5}, TextSnapper::Snap{-6.5, 93.5}},
        {"earlier coordinate wins a tie", {50, 80}, {53, 77}, TextSnapper::Snap{3, 53}},
        {"earlier guide wins a tie", {50}, {47, 53}, TextSnapper::Snap{-3, 47}},
        {"strictly nearer replaces", {50, 80}, {55, 81}, TextSnapper::Snap{1, 81}},
        {"no coordinates", {}, {1}, std::nullopt},
        {"no guides", {1}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snap = TextSnapper::nearest(c.coordinates, c.guides, 7);
        ASSERT_EQ(snap.has_value(), c.expected.has_value());
        if (snap) {
            EXPECT_NEAR(snap->delta, c.expected->delta, 1e-12);
            EXPECT_EQ(snap->guide, c.expected->guide);
        }
    }
}

namespace {

// A 213 × 300 mm sheet with bleed shown 426 × 600 points: 2 points per mm.
const TextSnapper::Sheet sheet{QSizeF(426, 600), QSizeF(213, 300), 3};
// Trim height 297 mm at 2 points per mm, in view points.
const double trim = 2 * 297;

// A blank box on the shown sheet, scaled against its trim height.
TextBlock sheetBox(double centreX, double centreY, double height) {
    return box(centreX, centreY, height, sheet.view, trim);
}

QRectF sheetBounds(const TextBlock& b) { return TextRenderer::layout(b, sheet.view, trim).bounds; }

}  // namespace

TEST(TextSnapper, DragSnapsToSafeMarginAndMovesAllDraggedBlocks) {
    // Safe guides with bleed lie 6.5 mm inside the sheet edge: 13 points.
    QList<TextBlock> blocks{sheetBox(100, 250, 20), sheetBox(150, 400, 20), sheetBox(300, 100, 20)};
    // Only blocks in start are dragged; blocks[2] is absent and must not move.
    const QHash<QUuid, QPointF> start{{blocks[0].id, blocks[0].position}, {blocks[1].id, blocks[1].position}};
    // The pointer block's left edge (80) dragged by -62 lands at 18: 5 from
    // the guide at 13. Vertically nothing is near.
    const auto result = TextSnapper::drag(blocks, start, blocks[0].id, QPointF(-62, 7), sheet);
    ASSERT_TRUE(result.guideX);
    EXPECT_DOUBLE_EQ(*result.guideX, 13);
    EXPECT_FALSE(result.guideY);
    EXPECT_NEAR(sheetBounds(result.blocks[0]).left(), 13, 1e-9);
    // Both dragged blocks moved by the same amount; the third stayed.
    EXPECT_NEAR((result.blocks[1].position.x() - blocks[1].position.x()) * 426, -67, 1e-9);
    EXPECT_NEAR((result.blocks[1].position.y() - blocks[1].position.y()) * 600, 7, 1e-9);
    EXPECT_EQ(result.blocks[2], blocks[2]);
}

TEST(TextSnapper, DragSnapsToOtherBlocksAndTheCentre) {
    QList<TextBlock> blocks{sheetBox(100, 300, 20), sheetBox(300, 100, 30)};
    const QHash<QUuid, QPointF> start{{blocks[0].id, blocks[0].position}};
    // Middle x 100 + 110 = 210 is 3 from the sheet's middle line at 213; the
    // top is moved to 4 below the other block's bottom.
    const QRectF other = sheetBounds(blocks[1]);
    // An offset that puts the dragged top 4 below the other block's bottom, inside the distance of
    // 7, so it snaps up to that bottom.
    const double ty = other.bottom() + 4 - sheetBounds(blocks[0]).top();
    const auto result = TextSnapper::drag(blocks, start, blocks[0].id, QPointF(110, ty), sheet);
    ASSERT_TRUE(result.guideX);
    ASSERT_TRUE(result.guideY);
    EXPECT_DOUBLE_EQ(*result.guideX, 213);
    EXPECT_DOUBLE_EQ(*result.guideY, other.bottom());
    EXPECT_NEAR(sheetBounds(result.blocks[0]).center().x(), 213, 1e-9);
    EXPECT_NEAR(sheetBounds(result.blocks[0]).top(), other.bottom(), 1e-9);
}

TEST(TextSnapper, AClickAlreadySnapsAndAnchorsStayOnTheSheet) {
    // Without bleed the safe guide lies 5 mm inside: 10 points. A block whose
    // left edge is at 14 jumps there on a plain click.
    const TextSnapper::Sheet noBleed{QSizeF(426, 600), QSizeF(213, 300), 0};
    // Width 40 centred at 34 puts the left edge at 14, 4 from the guide at 10; the third Sheet
    // value of 0 instead of 3 moves the guide from 6.5 mm to 5 mm in.
    QList<TextBlock> blocks{box(34, 300, 20, noBleed.view, 600)};
    QHash<QUuid, QPointF> start{{blocks[0].id, blocks[0].position}};
    auto result = TextSnapper::drag(blocks, start, blocks[0].id, QPointF(0, 0), noBleed);
    ASSERT_TRUE(result.guideX);
    EXPECT_DOUBLE_EQ(*result.guideX, 10);

    // Dragged far past the edge, the anchor stops at 0 and 1.
    result = TextSnapper::drag(blocks, start, blocks[0].id, QPointF(-1000, 5000), noBleed);
    EXPECT_EQ(result.blocks[0].position, QPointF(0, 1));
    EXPECT_FALSE(result.guideX);
}
