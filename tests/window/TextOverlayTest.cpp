// The text overlay directly: its geometry, the selection and drag rules of a
// press, snapping, and agreement with the print.
#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/PrintPlan.h"
#include "Velmora/TextLayer/TextCanvas.h"
#include "Velmora/Window/TextOverlay.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velmora;

namespace {

// A4 with bleed: 213 × 300 mm, shown 600 points high.
constexpr double sheetW = 213, sheetH = 300, bleed = 3, viewH = 600;

struct Overlay {
    AppModel model;
    TextOverlay overlay;

    explicit Overlay(QSizeF view = {viewH * sheetW / sheetH, viewH}) {
        overlay.setModel(&model);
        overlay.setPaperWidthMM(sheetW);
        overlay.setPaperHeightMM(sheetH);
        overlay.setBleedMM(bleed);
        overlay.setSize(view);
    }

    QUuid add(QPointF position, const QString& text = QStringLiteral("메뉴")) {
        TextBlock block = makeBlock(TextPreset::title);
        block.items[0].text = text;
        block.position = position;
        QList<TextBlock> blocks = model.blocks();
        blocks << block;
        model.setBlocks(blocks);
        return block.id;
    }
    const TextBlock& block(const QUuid& id) const {
        for (const TextBlock& b : model.blocks())
            if (b.id == id) return b;
        throw std::runtime_error("no block");
    }
    QPointF centreOf(const QUuid& id) const { return overlay.hitArea(block(id)).center(); }
    // A plain click: a press and a release without movement.
    void click(const QUuid& id, bool ctrl = false) {
        ASSERT_TRUE(overlay.beginDrag(centreOf(id), ctrl));
        overlay.endDrag();
    }
};

}  // namespace

TEST(TextOverlay, SizesFollowTheTrimAndHitAreasGrowTheBox) {
    Overlay o;
    EXPECT_DOUBLE_EQ(o.overlay.trimHeight(), viewH * (sheetH - bleed) / sheetH);
    const QUuid id = o.add({0.5, 0.3});
    const QRectF box = o.overlay.layoutOf(o.block(id)).bounds;
    EXPECT_EQ(o.overlay.hitArea(o.block(id)), box.adjusted(-8, -6, 8, 6));
    // The title's line is 1.12 title sizes high; the title size is the trim
    // height times the scale.
    EXPECT_NEAR(box.height(), 1.12 * o.overlay.trimHeight() * o.block(id).scale, 1e-9);

    // A blank block keeps a hit area: the title-sized placeholder box.
    const QUuid empty = o.add({0.5, 0.7}, QStringLiteral("  \n "));
    const double unit = o.overlay.trimHeight() * o.block(empty).scale;
    const QPointF anchor(o.overlay.width() * 0.5, viewH * 0.7);
    EXPECT_EQ(o.overlay.hitArea(o.block(empty)),
              QRectF(anchor.x() - unit - 8, anchor.y() - unit / 2 - 6, 2 * unit + 16, unit + 12));
    EXPECT_EQ(o.overlay.blockAt(anchor), empty);
    EXPECT_FALSE(o.overlay.blockAt({2, 2}));
    EXPECT_FALSE(o.overlay.beginDrag({2, 2}, false));
}

TEST(TextOverlay, LaterBlocksAreHitFirst) {
    Overlay o;
    const QUuid under = o.add({0.5, 0.5});
    const QUuid over = o.add({0.5, 0.5});
    EXPECT_EQ(o.overlay.blockAt(o.centreOf(under)), over);
}

TEST(TextOverlay, PressSelectsByTheCtrlRules) {
    Overlay o;
    const QUuid a = o.add({0.3, 0.2});
    const QUuid b = o.add({0.3, 0.5});
    const QUuid c = o.add({0.3, 0.8});

    o.click(a);
    EXPECT_EQ(o.model.selectedBlockIDs(), QSet<QUuid>{a});
    o.click(a, true);  // a lone selection stays
    EXPECT_EQ(o.model.selectedBlockIDs(), QSet<QUuid>{a});
    o.click(b, true);
    o.click(c, true);
    EXPECT_EQ(o.model.selectedBlockIDs(), (QSet<QUuid>{a, b, c}));
    EXPECT_EQ(o.model.primaryBlockID(), c);
    // Without Ctrl a selected block only becomes primary.
    o.click(a);
    EXPECT_EQ(o.model.selectedBlockIDs(), (QSet<QUuid>{a, b, c}));
    EXPECT_EQ(o.model.primaryBlockID(), a);
    o.click(b, true);  // Ctrl on a selected one of several removes it
    EXPECT_EQ(o.model.selectedBlockIDs(), (QSet<QUuid>{a, c}));
    // Without Ctrl an unselected block is selected alone.
    o.click(b);
    EXPECT_EQ(o.model.selectedBlockIDs(), QSet<QUuid>{b});
    EXPECT_EQ(o.model.primaryBlockID(), b);
}

TEST(TextOverlay, DragMovesEverySelectedBlockAndTheCtrlClickedOneAlike) {
    Overlay o;
    const QUuid a = o.add({0.3, 0.2});
    const QUuid b = o.add({0.32, 0.45});
    const QUuid c = o.add({0.34, 0.75});
    o.click(a);
    o.click(b, true);
    o.click(c, true);
    const QPointF startA = o.block(a).position, startB = o.block(b).position, startC = o.block(c).position;

    // Ctrl on b takes it out of the selection but it still moves this time.
    ASSERT_TRUE(o.overlay.beginDrag(o.centreOf(b), true));
    EXPECT_EQ(o.model.selectedBlockIDs(), (QSet<QUuid>{a, c}));
    EXPECT_TRUE(o.overlay.dragging());
    o.overlay.dragBy({31, 17});
    const QPointF moved = o.block(b).position - startB;
    EXPECT_GT(moved.x(), 0);
    for (const auto& [id, start] : {std::pair{a, startA}, std::pair{c, startC}}) {
        EXPECT_NEAR(o.block(id).position.x() - start.x(), moved.x(), 1e-12);
        EXPECT_NEAR(o.block(id).position.y() - start.y(), moved.y(), 1e-12);
    }
    o.overlay.endDrag();
    EXPECT_FALSE(o.overlay.dragging());
    EXPECT_FALSE(o.overlay.guideX());
    EXPECT_FALSE(o.overlay.guideY());
}

TEST(TextOverlay, ClickNearAGuideSnapsAndShowsIt) {
    Overlay o;
    const double w = o.overlay.width();
    struct Case {
        double offset;  // of the block's middle from the sheet's centre line, in points
        bool snaps;
    } cases[] = {{5, true}, {-6.9, true}, {7, false}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        o.model.setBlocks({});
        // y 0.37: no horizontal guide near.
        const QUuid id = o.add({0.5 + c.offset / w, 0.37});
        const QRectF before = o.overlay.layoutOf(o.block(id)).bounds;
        ASSERT_TRUE(o.overlay.beginDrag(before.center(), false));
        const QRectF after = o.overlay.layoutOf(o.block(id)).bounds;
        if (c.snaps) {
            ASSERT_TRUE(o.overlay.guideX());
            EXPECT_DOUBLE_EQ(*o.overlay.guideX(), w / 2);
            EXPECT_NEAR(after.center().x(), w / 2, 1e-9);
        } else {
            EXPECT_FALSE(o.overlay.guideX());
            EXPECT_EQ(after, before);
        }
        EXPECT_FALSE(o.overlay.guideY());
        o.overlay.endDrag();
    }
}

// The preview and the print lay the same block out on their own canvases;
// only the scale differs. The print is the 300 dpi image of the A4 sheet.
TEST(TextOverlay, PreviewAgreesWithThePrint) {
    const QSize print(pixelsForMM(sheetW, 300), pixelsForMM(sheetH, 300));
    const double scale = viewH / print.height();
    Overlay o(QSizeF(print) * scale);
    TextBlock block = makeBlock(TextPreset::titleSubPrice);
    for (TextItem& item : block.items) {
        item.effect = TextEffect::plain;  // no shadow outside the boxes
        item.color = {0, 0, 0, 1};
    }
    block.alignment = TextAlign::leading;
    block.position = {0.2, 0.4};
    o.model.setBlocks({block});

    const auto preview = o.overlay.layoutOf(block);
    const double printTrim = TextCanvas::printTrimHeight(print.height(), sheetH, bleed);
    const auto printed = TextRenderer::layout(block, QSizeF(print), printTrim);
    ASSERT_EQ(preview.lines.size(), 3);
    ASSERT_EQ(printed.lines.size(), preview.lines.size());
    for (qsizetype i = 0; i < preview.lines.size(); ++i) {
        const QRectF p = preview.lines[i].rect, q = printed.lines[i].rect;
        EXPECT_NEAR(p.x() / o.overlay.width(), q.x() / print.width(), 1e-6);
        EXPECT_NEAR(p.y() / viewH, q.y() / print.height(), 1e-6);
        EXPECT_NEAR(p.width() / viewH, q.width() / print.height(), 1e-6);
        EXPECT_NEAR(p.height() / viewH, q.height() / print.height(), 1e-6);
    }

    // Rendered glyphs: every inked pixel of either picture lies inside the
    // other's line boxes, mapped to its scale (a pixel of slack for
    // anti-aliasing at the preview's size).
    QImage shown(QSize(std::ceil(o.overlay.width()), int(viewH)), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        o.overlay.drawBlocks(painter);
    }
    QImage blank(print, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    const QImage final = ImageFile::addingText(blank, {block}, printTrim);

    const auto inkInside = [](const QImage& image, const QList<TextRenderer::PlacedLine>& lines, double toLines,
                              double slack) {
        long inked = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) < 128) continue;
                ++inked;
                const QRectF pixel(x * toLines, y * toLines, toLines, toLines);
                const bool inside = std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
                    return line.rect.adjusted(-slack, -slack, slack, slack).intersects(pixel);
                });
                outside += !inside;
            }
        }
        EXPECT_GT(inked, 100);
        return outside;
    };
    EXPECT_EQ(inkInside(shown, printed.lines, 1 / scale, 1 / scale), 0);
    EXPECT_EQ(inkInside(final, preview.lines, scale, 1), 0);
}
