/*
 * Renders the scene-graph items PaperPreviewItem, CompareViewItem and CheckerboardItem in a real
 * offscreen window, then drives them with synthetic mouse input or checks grabbed pixels. Stage
 * puts one item at the top-left of its own window, sized to match, so window points equal item
 * points and the figures from the pure geometry tests carry over. filled makes solid-colour test
 * images.
 */
#include "Velmora/Window/CheckerboardItem.h"
#include "Velmora/Window/CompareViewItem.h"
#include "Velmora/Window/PaperPreviewItem.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One item alone in an offscreen window, at the window's top-left corner.
template <class Item>
struct Stage {
    QQuickWindow window;
    // The item is parented to the window's content item, so it goes with the window; window is
    // declared first, so it exists before the item is made.
    Item* item = new Item(window.contentItem());

    explicit Stage(QSize size) {
        window.resize(size);
        item->setSize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void drag(QPoint from, QPoint to, int steps = 10) {
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        // The pointer moves in equal steps along the straight line, and the last move lands on to.
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(&window, from + (to - from) * i / steps);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
    }
};

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

void setUpA4(PaperPreviewItem& paper, QSize image) {
    // 213 × 300 mm is A4 with bleed, in fill mode, like the a4 helper in the geometry tests.
    paper.setPaperWidthMM(213);
    paper.setPaperHeightMM(300);
    paper.setBleed(true);
    paper.setFill(true);
    paper.setImage(filled(image, Qt::blue));
}

}  // namespace

TEST(PaperPreviewItem, DragOfAnOverflowingPictureReportsANewFocus) {
    Stage<PaperPreviewItem> stage({600, 500});
    setUpA4(*stage.item, {2000, 1000});
    QSignalSpy dragged(stage.item, &PaperPreviewItem::focusDragged);
    // Moving the picture 40 left pushes the focus right; the 50-point vertical move has no effect
    // on a picture that only overflows sideways.
    stage.drag({300, 250}, {260, 200});
    ASSERT_FALSE(dragged.isEmpty());
    const QPointF focus = dragged.last().first().toPointF();
    EXPECT_GT(focus.x(), 0.5);
    EXPECT_EQ(focus.y(), 0.5);  // no room vertically
    EXPECT_FALSE(stage.item->dragging());
}

TEST(PaperPreviewItem, SmallMovesAndFittingPicturesDoNotDrag) {
    Stage<PaperPreviewItem> stage({600, 500});
    setUpA4(*stage.item, {2000, 1000});
    QSignalSpy dragged(stage.item, &PaperPreviewItem::focusDragged);
    // A 6-point move stays under the threshold, so no drag starts.
    stage.drag({300, 250}, {294, 250}, 3);  // under the 10-point threshold
    EXPECT_TRUE(dragged.isEmpty());

    // Proportions within 1 % of the sheet's: nothing overflows.
    setUpA4(*stage.item, {2130, 3000});
    EXPECT_FALSE(stage.item->overflows());
    stage.drag({300, 250}, {200, 150});
    EXPECT_TRUE(dragged.isEmpty());
    EXPECT_TRUE(stage.item->legend().startsWith(QStringLiteral("점선")));
}

TEST(PaperPreviewItem, DrawsTheSheetWhiteAndTheFadedOverflowOutside) {
    Stage<PaperPreviewItem> stage({600, 500});
    // A 4:1 picture overflows far to both sides of the sheet, leaving overflow 20 points left of
    // it.
    setUpA4(*stage.item, {4000, 1000});
    QTest::qWait(50);
    const QImage shot = stage.window.grabWindow();
    const QRectF sheet = stage.item->sheetRect();
    // Inside the sheet the picture is opaque blue; beside it, faded.
    const QColor inside = shot.pixelColor(sheet.center().toPoint());
    EXPECT_EQ(inside.blue(), 255);
    EXPECT_LT(inside.red(), 10);
    const QColor outside = shot.pixelColor(QPoint(int(sheet.left()) - 20, int(sheet.center().y())));
    // The faded overflow mixes the blue with a lighter colour, so red rises while blue stays
    // higher.
    EXPECT_GT(outside.red(), 150);
    EXPECT_GT(outside.blue(), outside.red());
}

TEST(CompareViewItem, DragMovesTheLineAndDoubleClickZooms) {
    Stage<CompareViewItem> stage({448, 348});
    stage.item->setBefore(filled({800, 600}, Qt::red));
    stage.item->setAfter(filled({800, 600}, Qt::green));
    // Same layout as CompareState's F.
    ASSERT_EQ(stage.item->fittedRect(), QRectF(24, 24, 400, 300));
    // Pressing on the line at the centre and releasing at x = 324 gives (324 − 24) / 400 = 0.75.
    stage.drag({224, 174}, {324, 174});
    EXPECT_DOUBLE_EQ(stage.item->split(), 0.75);

    // Zooms to 4 about the quarter point; the second double-click zooms back out.
    QTest::mouseDClick(&stage.window, Qt::LeftButton, {}, QPoint(124, 99));
    EXPECT_EQ(stage.item->zoom(), 4);
    EXPECT_EQ(stage.item->anchor(), QPointF(0.25, 0.25));
    QTest::mouseDClick(&stage.window, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(stage.item->zoom(), 1);
}

TEST(CompareViewItem, BeforeIsLeftOfTheLineAndAfterRight) {
    Stage<CompareViewItem> stage({448, 348});
    stage.item->setBefore(filled({800, 600}, Qt::red));
    stage.item->setAfter(filled({800, 600}, Qt::green));
    QTest::qWait(50);
    const QImage shot = stage.window.grabWindow();
    // With the default split of 0.5 the line sits at x = 224, so x = 100 shows before and x = 350
    // shows after.
    EXPECT_EQ(shot.pixelColor(100, 250), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(350, 250), QColor(Qt::green));
}

TEST(CheckerboardItem, TopLeftSquareIsGreyAndItsNeighbourWhite) {
    Stage<CheckerboardItem> stage({25, 25});
    QTest::qWait(50);
    const QImage shot = stage.window.grabWindow();
    // Squares are 10 points, grey at even row plus column; (24, 24) lies in the corner square cut
    // off by the 25-point edge.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(224, 224, 224));
    EXPECT_EQ(shot.pixelColor(15, 5), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(224, 224, 224));
    EXPECT_EQ(shot.pixelColor(24, 24), QColor(224, 224, 224));  // the cut corner square
}
