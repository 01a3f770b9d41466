// Motion in the real window: aligned blocks glide on the paper while the
// model already holds their places, what is added through the panel comes
// in, alone, and deleted blocks fade out of the paper.
#include "TextPanelFixture.h"

#include "Velmora/Window/Motion.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace velmora;

namespace {

class TextMotionFixture : public TextPanelFixture {
protected:
    void place(int index, QPointF position) {
        TextBlock moved = block(index);
        moved.position = position;
        model().setBlock(moved.id, moved);
    }
    // Holds the paper's motions at `clock` milliseconds; the fixture outlives
    // the overlay's use of it even when a test stops early.
    void holdClock() {
        overlay()->setClock([this] { return clock; });
    }
    qint64 clock = 0;

    double opacityOf(const char* name) { return item(name)->opacity(); }
    // The row is fully in and the paper's motions are over (animations run
    // late on a busy machine).
    bool cameIn(const char* row) {
        return waitUntil([&] { return opacityOf(row) == 1 && item(row)->scale() == 1 && !overlay()->animating(); },
                         3000);
    }
    // Centres of a block's box on the paper: where the model has it, and
    // where it is drawn in this frame.
    QPointF boxCentre(const TextBlock& b) { return overlay()->layoutOf(b).bounds.center(); }
    QPointF drawnBoxCentre(const TextBlock& b) {
        TextBlock drawn = b;
        drawn.position = overlay()->drawnPosition(b);
        return boxCentre(drawn);
    }
    // The text on the paper as the overlay draws it in this frame.
    QImage paintedText() {
        QImage image(overlay()->size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        overlay()->drawBlocks(painter);
        return image;
    }
    // The strongest coverage (0 to 1) drawn within `area`.
    static double inkIn(const QImage& image, QRectF area) {
        const QRect pixels = area.toAlignedRect() & image.rect();
        int most = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
        return most / 255.0;
    }
};

}  // namespace

TEST_F(TextMotionFixture, AlignedBlocksGlideToWhereTheModelHasThem) {
    openPoster();
    model().addText(TextPreset::title);
    model().addText(TextPreset::title);
    place(0, {0.3, 0.3});
    place(1, {0.7, 0.6});
    model().select(block(0).id, false);
    model().select(block(1).id, true);
    settle(50);

    const QList<TextBlock> before = model().blocks();
    holdClock();
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("align-0")));  // left
    ASSERT_GT(std::abs(boxCentre(block(1)).x() - boxCentre(before[1]).x()), 20);
    // Each is drawn where it was, its lines already arranged as aligned, and
    // then part of the way.
    EXPECT_TRUE(overlay()->animating());
    for (int i : {0, 1}) {
        const QPointF was = boxCentre(before[i]), now = boxCentre(block(i));
        EXPECT_NEAR(drawnBoxCentre(block(i)).x(), was.x(), 1e-6) << i;
        EXPECT_NEAR(drawnBoxCentre(block(i)).y(), was.y(), 1e-6) << i;
        if (now == was) continue;  // the leftmost stays
        clock = 100;
        const double share = (drawnBoxCentre(block(i)).x() - was.x()) / (now.x() - was.x());
        EXPECT_NEAR(share, Motion::paper(100), 1e-6) << i;
        clock = 0;
    }

    // A press meanwhile takes the block at its new place and ends the glide.
    QTest::mouseClick(window(), Qt::LeftButton, {}, onPaper(block(1)));
    EXPECT_EQ(model().primaryBlockID(), block(1).id);
    EXPECT_FALSE(overlay()->animating());
    EXPECT_EQ(overlay()->drawnPosition(block(1)), block(1).position);
    overlay()->setClock({});

    // "To the middle of the paper" glides for the spring's time, then rests.
    model().select(block(0).id, false);
    settle(50);
    const QPointF aside = block(0).position;
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("paperCenterButton")));
    EXPECT_NE(block(0).position, aside);
    EXPECT_TRUE(overlay()->animating());
    ASSERT_TRUE(waitUntil([&] { return !overlay()->animating(); }, 5000));
    EXPECT_GE(timer.elapsed(), Motion::paperSettleMs() - 20);
    EXPECT_EQ(overlay()->drawnPosition(block(0)), block(0).position);
}

TEST_F(TextMotionFixture, OnlyWhatWasJustAddedComesIn) {
    openPoster();
    model().setShowTextPanel(true);
    settle(50);
    // The paper's clock stands still until a step is over.
    holdClock();
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("preset-0")));
    clock += 1000;
    EXPECT_TRUE(cameIn("blockRow-0"));

    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("preset-2")));
    ASSERT_EQ(model().blocks().size(), 2);
    EXPECT_LT(opacityOf("blockRow-1"), 1);
    EXPECT_EQ(opacityOf("blockRow-0"), 1);
    EXPECT_TRUE(overlay()->animating());
    clock += 1000;
    EXPECT_TRUE(cameIn("blockRow-1"));

    // A line added to the new block (one line: "문구").
    panel().addItem(3);
    ASSERT_EQ(block(1).items.size(), 2);
    EXPECT_LT(opacityOf("itemRow-1"), 1);
    EXPECT_EQ(opacityOf("itemRow-0"), 1);
    EXPECT_TRUE(overlay()->animating());
    clock += 1000;
    EXPECT_TRUE(cameIn("itemRow-1"));

    // Rows made again for another primary block stay as they are.
    model().select(block(0).id, false);
    settle(20);
    EXPECT_EQ(opacityOf("itemRow-0"), 1);
    EXPECT_FALSE(overlay()->animating());
    overlay()->setClock({});
}

TEST_F(TextMotionFixture, DeletedBlocksFadeOutOfReach) {
    openPoster();
    model().setShowTextPanel(true);
    model().addText(TextPreset::title);
    model().addText(TextPreset::title);
    place(0, {0.5, 0.3});
    place(1, {0.5, 0.7});
    // Plain lines, so that the ink is one layer that fades as a whole.
    TextBlock plain = block(0);
    for (TextItem& line : plain.items) line.effect = TextEffect::plain;
    model().setBlock(plain.id, plain);
    model().select(block(0).id, false);
    settle(50);
    const QList<TextBlock> original = model().blocks();
    const QRectF area = overlay()->hitArea(original[0]);
    const QImage both = paintedText();
    const double full = inkIn(both, area);
    ASSERT_GT(full, 0.5);

    // The delete key: the model drops the block at once, the paper shows
    // it fading, and it is out of reach from the start.
    holdClock();
    QTest::keyClick(window(), Qt::Key_Delete);
    ASSERT_EQ(model().blocks(), QList<TextBlock>{original[1]});
    EXPECT_TRUE(overlay()->animating());
    EXPECT_EQ(paintedText(), both);
    EXPECT_FALSE(overlay()->blockAt(area.center()).has_value());
    clock = Motion::quickMs / 2;
    EXPECT_NEAR(inkIn(paintedText(), area) / full, 1 - Motion::quick(Motion::quickMs / 2), 0.03);
    QTest::mouseClick(window(), Qt::LeftButton, {}, overlay()->mapToScene(area.center()).toPoint());
    EXPECT_TRUE(model().selectedBlockIDs().isEmpty());
    clock = Motion::quickMs;
    EXPECT_EQ(inkIn(paintedText(), area), 0);
    EXPECT_TRUE(waitUntil([&] { return !overlay()->animating(); }, 3000));

    // The panel's delete button fades too; an undo during the fade shows
    // the block at once, drawn once.
    const QImage remaining = paintedText();
    clock = 1000;
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("deleteBlock")));
    ASSERT_TRUE(model().blocks().isEmpty());
    EXPECT_TRUE(overlay()->animating());
    clock += Motion::quickMs / 2;
    EXPECT_LT(inkIn(paintedText(), overlay()->hitArea(original[1])), 0.5);
    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(model().blocks(), QList<TextBlock>{original[1]});
    EXPECT_EQ(paintedText(), remaining);
    overlay()->setClock({});
}
