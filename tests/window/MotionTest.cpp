// The window's motions and how the overlay moves blocks with them.
#include "Velmora/AppModel/TextPreset.h"
#include "Velmora/Window/BlockMotions.h"
#include "Velmora/Window/Motion.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(Motion, QuickEasesOutWithinItsDuration) {
    EXPECT_EQ(Motion::quick(-5), 0);
    EXPECT_EQ(Motion::quick(0), 0);
    EXPECT_GT(Motion::quick(Motion::quickMs / 2.0), 0.5);  // decelerating
    EXPECT_EQ(Motion::quick(Motion::quickMs), 1);
    EXPECT_EQ(Motion::quick(10 * Motion::quickMs), 1);
    double previous = 0;
    for (int ms = 1; ms <= Motion::quickMs; ++ms) {
        EXPECT_GT(Motion::quick(ms), previous) << ms;
        previous = Motion::quick(ms);
    }
}

TEST(Motion, PaperSpringOvershootsSlightlyAndComesToRest) {
    const double settle = Motion::paperSettleMs();
    // A response of 0.38 s damped to 0.86: at rest after about half a second.
    EXPECT_GT(settle, 400);
    EXPECT_LT(settle, 600);
    EXPECT_EQ(Motion::paper(0), 0);
    EXPECT_EQ(Motion::paper(-1), 0);
    // Starts with no speed: the first frame moves little.
    EXPECT_LT(Motion::paper(16), 0.05);
    double most = 0;
    for (double ms = 0; ms < settle; ms += 1) most = std::max(most, Motion::paper(ms));
    EXPECT_GT(most, 1);
    EXPECT_LT(most, 1.01);
    // No jump where it is declared at rest, and at rest for good.
    EXPECT_NEAR(Motion::paper(settle - 0.5), 1, 1e-3);
    EXPECT_EQ(Motion::paper(settle), 1);
    EXPECT_EQ(Motion::paper(5000), 1);
}

namespace {

TextBlock blockAt(QPointF position) {
    TextBlock block = makeBlock(TextPreset::title);
    block.position = position;
    return block;
}

}  // namespace

TEST(BlockMotions, MovedBlocksGlideFromWhereTheyWereDrawn) {
    const TextBlock moved = blockAt({0.7, 0.4});
    const TextBlock still = blockAt({0.2, 0.2});
    const TextBlock added = blockAt({0.5, 0.9});
    BlockMotions motions;
    motions.glide({{moved.id, {0.3, 0.4}}, {still.id, still.position}}, {moved, still, added}, 1000);

    EXPECT_EQ(motions.offset(moved.id, 1000), QPointF(-0.4, 0));  // drawn where it was
    EXPECT_TRUE(motions.offset(still.id, 1000).isNull());
    EXPECT_TRUE(motions.offset(added.id, 1000).isNull());
    const double midway = motions.offset(moved.id, 1100).x();
    EXPECT_GT(midway, -0.4);
    EXPECT_LT(midway, 0);
    EXPECT_TRUE(motions.running(1100));
    const qint64 end = 1000 + qint64(Motion::paperSettleMs()) + 1;
    EXPECT_TRUE(motions.offset(moved.id, end).isNull());
    EXPECT_FALSE(motions.running(end));

    // Moved again halfway: the block carries on from where it is drawn.
    TextBlock again = moved;
    again.position = {0.5, 0.4};
    const QPointF drawn = moved.position + motions.offset(moved.id, 1100);
    motions.glide({{moved.id, moved.position}}, {again}, 1100);
    const QPointF drawnNow = again.position + motions.offset(moved.id, 1100);
    EXPECT_NEAR(drawnNow.x(), drawn.x(), 1e-12);
    EXPECT_NEAR(drawnNow.y(), drawn.y(), 1e-12);

    motions.finish();
    EXPECT_TRUE(motions.offset(moved.id, 1100).isNull());
    EXPECT_FALSE(motions.running(1100));
}

TEST(BlockMotions, AddedThingsFadeAndGrowIn) {
    const QUuid line = QUuid::createUuid();
    BlockMotions motions;
    motions.appear(line, 500);
    const BlockMotions::Appearance start = motions.appearance(line, 500);
    EXPECT_EQ(start.opacity, 0);
    EXPECT_EQ(start.scale, BlockMotions::appearScale);
    const BlockMotions::Appearance halfway = motions.appearance(line, 500 + Motion::quickMs / 2);
    EXPECT_GT(halfway.opacity, 0.5);
    EXPECT_LT(halfway.opacity, 1);
    EXPECT_TRUE(motions.running(500 + Motion::quickMs - 1));

    const BlockMotions::Appearance end = motions.appearance(line, 500 + Motion::quickMs);
    EXPECT_EQ(end.opacity, 1);
    EXPECT_EQ(end.scale, 1);
    EXPECT_FALSE(motions.running(500 + Motion::quickMs));
    // Anything else is shown as it is.
    EXPECT_EQ(motions.appearance(QUuid::createUuid(), 500).opacity, 1);
}
