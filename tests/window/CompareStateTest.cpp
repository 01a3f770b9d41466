/*
 * Checks CompareState, the pure logic behind the before/after comparison view, with no window
 * involved. The shared rectangle F places an 800 × 600 picture in a 448 × 348 view. Each test
 * feeds drags, double-clicks or pinches in view points, then reads the split line, zoom, anchor
 * and drag mode. Split and anchor are fractions of F, 0 to 1 across the picture.
 */
#include "Velmora/Window/CompareState.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A view of 448 × 348 around a 400 × 300 picture: F = (24, 24, 400, 300).
const QRectF F = CompareState::fitted({448, 348}, {800, 600});

}  // namespace

TEST(CompareState, FittedRectLeavesTheMarginAndKeepsProportions) {
    EXPECT_EQ(F, QRectF(24, 24, 400, 300));
    // In a square 448 view the picture still scales to 400 × 300 and is centred vertically: (448 −
    // 300) / 2 = 74.
    EXPECT_EQ(CompareState::fitted({448, 448}, {800, 600}), QRectF(24, 74, 400, 300));
}

TEST(CompareState, DragNearTheLineMovesItEvenWhenZoomed) {
    CompareState s;
    // The centre of F maps to ((224 − 24) / 400, (174 − 24) / 300) = (0.5, 0.5).
    s.doubleClicked(F, {224, 174});
    ASSERT_EQ(s.zoom(), 4);
    // The line is at x = 224; start 20 points from it.
    s.dragChanged(F, {244, 100}, {324, 100});
    EXPECT_EQ(s.dragMode(), CompareState::DragMode::split);
    // The split is the pointer's x within F, so zoom plays no part: (324 − 24) / 400 = 0.75.
    EXPECT_DOUBLE_EQ(s.split(), 0.75);
    s.dragChanged(F, {244, 100}, {1000, 100});
    // A pointer far right of the picture clamps the split to 1.
    EXPECT_DOUBLE_EQ(s.split(), 1.0);
    s.dragEnded();
    EXPECT_FALSE(s.dragMode());
}

TEST(CompareState, DragElsewherePansWhenZoomedAndJumpsTheLineWhenNot) {
    CompareState flat;
    // Unzoomed, a press 160 points from the line still gives split mode, and the line jumps to the
    // pointer: (74 − 24) / 400.
    flat.dragChanged(F, {64, 100}, {74, 100});
    EXPECT_EQ(flat.dragMode(), CompareState::DragMode::split);
    EXPECT_DOUBLE_EQ(flat.split(), 50.0 / 400);

    CompareState zoomed;
    zoomed.doubleClicked(F, {224, 174});  // anchor (0.5, 0.5), zoom 4
    zoomed.dragChanged(F, {64, 100}, {64 - 600, 100 + 450});
    // At zoom 4, a press far from the line pans instead of moving it.
    EXPECT_EQ(zoomed.dragMode(), CompareState::DragMode::pan);
    // 600 / ((4 - 1) × 400) = 0.5 further right; 450 / (3 × 300) = 0.5 up.
    EXPECT_DOUBLE_EQ(zoomed.anchor().x(), 1.0);
    EXPECT_DOUBLE_EQ(zoomed.anchor().y(), 0.0);
    EXPECT_DOUBLE_EQ(zoomed.split(), 0.5);
}

TEST(CompareState, DoubleClickZoomsAboutThePointAndBackWithoutMovingTheAnchor) {
    CompareState s;
    // (124 − 24) / 400 = 0.25 and (99 − 24) / 300 = 0.25.
    s.doubleClicked(F, {124, 99});
    EXPECT_EQ(s.zoom(), 4);
    EXPECT_DOUBLE_EQ(s.anchor().x(), 0.25);
    EXPECT_DOUBLE_EQ(s.anchor().y(), 0.25);
    // A second double-click anywhere zooms back to 1 and keeps the anchor.
    s.doubleClicked(F, {400, 300});
    EXPECT_EQ(s.zoom(), 1);
    EXPECT_DOUBLE_EQ(s.anchor().x(), 0.25);

    CompareState outside;
    outside.doubleClicked(F, {4, 24});  // beside the picture: not clamped
    // (4 − 24) / 400 = −0.05.
    EXPECT_DOUBLE_EQ(outside.anchor().x(), -0.05);
}

TEST(CompareState, PinchStopsAtOneAndEight) {
    CompareState s;
    // The live pinch factor is clamped to 8 in effectiveZoom, and pinchEnded commits it to zoom.
    s.pinchChanged(20);
    EXPECT_EQ(s.effectiveZoom(), 8);
    s.pinchEnded(20);
    EXPECT_EQ(s.zoom(), 8);
    s.pinchChanged(0.01);
    EXPECT_EQ(s.effectiveZoom(), 1);
    s.pinchEnded(0.01);
    EXPECT_EQ(s.zoom(), 1);
}

TEST(CompareState, ZoomTagOnlyWhileZoomed) {
    CompareState s;
    EXPECT_EQ(s.zoomTag(), QString());
    // The tag follows the live pinch before pinchEnded is called.
    s.pinchChanged(2.5);
    EXPECT_EQ(s.zoomTag(), QStringLiteral("2.5배 확대 · 끌어서 이동 · 더블클릭으로 원래대로"));
}
