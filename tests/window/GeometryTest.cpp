/*
 * Checks the pure geometry behind the print preview and the size comparison. PaperGeometry lays a
 * picture on a sheet given in millimetres and scales it into view points. SizeMap builds
 * comparison boxes for print presets, and Checkerboard lists grey squares. a4 builds an A4
 * portrait geometry, area is the shared 600 × 500 view, and expectRect compares rectangles within
 * 1e-9.
 */
#include "Velmora/Basics/PrintPlan.h"
#include "Velmora/Window/Checkerboard.h"
#include "Velmora/Window/PaperGeometry.h"
#include "Velmora/Window/SizeMap.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A4 portrait with bleed: 213 × 300 mm.
PaperGeometry a4(QSizeF image, bool fill = true, QPointF focus = {0.5, 0.5}, bool bleed = true) {
    // Bleed adds 3 mm to each dimension, 1.5 mm per side, as the trim-line test shows.
    const double b = bleed ? 3 : 0;
    // Fields in order: width, height, bleed, fill, image, focus.
    return {210 + b, 297 + b, bleed, fill, image, focus};
}

const QSizeF area(600, 500);

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

}  // namespace

TEST(PaperGeometry, SheetIsCentredInTheInsetArea) {
    // Available 520 × 452: the height limits, s = 452 / 300.
    const QRectF sheet = a4({1000, 1000}).sheet(area);
    const double s = 452.0 / 300;
    expectRect(sheet, QRectF(300 - 213 * s / 2, 24, 213 * s, 300 * s));
}

TEST(PaperGeometry, PlaceFillsAroundTheFocusAndFitsCentred) {
    const QRectF sheet(0, 0, 200, 300);
    struct Case {
        QSizeF image;
        bool fill;
        QPointF focus;
        QRectF expected;
    } cases[] = {
        // Wide picture, fill: scaled to the height, slid along x by focus.
        {{400, 300}, true, {0, 0}, {0, 0, 400, 300}},
        {{400, 300}, true, {1, 1}, {-200, 0, 400, 300}},
        {{400, 300}, true, {0.5, 0.5}, {-100, 0, 400, 300}},
        // Fit ignores the focus and centres.
        {{400, 300}, false, {0, 0}, {0, 75, 200, 150}},
        // Tall picture, fill: scaled to the width.
        {{100, 600}, true, {0.25, 0.25}, {0, -225, 200, 1200}},
    };
    // Fill scales by the larger ratio: 400 × 300 on 200 × 300 gives max(0.5, 1) = 1, leaving 200
    // spare, so x = −200 × focus.x. The tall case gives max(2, 0.5) = 2, so 200 × 1200 with 900
    // spare and y = −0.25 × 900 = −225. Fit uses the smaller ratio: 0.5 gives 200 × 150, with y =
    // (300 − 150) / 2 = 75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.width());
        const PaperGeometry g{200, 300, false, c.fill, c.image, c.focus};
        expectRect(g.place(sheet), c.expected);
    }
}

TEST(PaperGeometry, OverflowsOnlyInFillModeBeyondOnePercent) {
    // a is the bled sheet's width-to-height ratio. Pictures within 1 % of it count as matching.
    const double a = 213.0 / 300;
    struct Case {
        QSizeF image;
        bool fill;
        bool overflows;
    } cases[] = {
        {{a * 1000, 1000}, true, false},
        {{a * 1000 * 1.0099, 1000}, true, false},  // within 1 %
        {{a * 1000 * 1.011, 1000}, true, true},
        {{a * 1000 * 0.989, 1000}, true, true},
        {{2000, 1000}, false, false},  // fit never overflows
        {{2000, 0}, true, false},      // zero height never overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.width());
        EXPECT_EQ(a4(c.image, c.fill).overflows(), c.overflows);
    }
}

TEST(PaperGeometry, TrimLineLiesOneAndAHalfMillimetresInside) {
    const QRectF sheet(10, 20, 213, 300);  // one point per millimetre
    // Inset 1.5 mm per side from the 213 × 300 bled sheet gives the 210 × 297 trim.
    expectRect(a4({1, 1}).trimLine(sheet), QRectF(11.5, 21.5, 210, 297));
}

TEST(PaperGeometry, DragFollowsThePointerAlongTheOverflowingAxisOnly) {
    const QRectF sheet(0, 0, 200, 300);
    const PaperGeometry wide{200, 300, false, true, {400, 300}, {0.5, 0.5}};
    // The picture is 200 wider: moving it 50 left moves the focus 0.25 right.
    const QPointF f = wide.draggedFocus(sheet, {0.5, 0.3}, {-50, 80});
    EXPECT_DOUBLE_EQ(f.x(), 0.75);
    EXPECT_DOUBLE_EQ(f.y(), 0.5);  // no room vertically: centred

    // Far beyond the sheet: clamped to the edges.
    EXPECT_EQ(wide.draggedFocus(sheet, {0.5, 0.5}, {-5000, 0}).x(), 1.0);
    EXPECT_EQ(wide.draggedFocus(sheet, {0.5, 0.5}, {5000, 0}).x(), 0.0);
    // At focus 1 the picture's right edge lines up with the sheet's.
    PaperGeometry clamped = wide;
    clamped.focus = wide.draggedFocus(sheet, {0.5, 0.5}, {-5000, 0});
    // Focus 1 puts the picture at x = −200, so its right edge is 200, the sheet's right edge.
    EXPECT_DOUBLE_EQ(clamped.place(sheet).right(), sheet.right());
}

TEST(PaperGeometry, SizeTextShowsTheTrimSize) {
    // The text shows the trim size with or without bleed: 210 × 297 mm reads 21 × 29.7 cm.
    EXPECT_EQ(a4({1, 1}).sizeText("A4"), QStringLiteral("A4 · 실제 크기 21 × 29.7cm"));
    EXPECT_EQ(a4({1, 1}, true, {0.5, 0.5}, false).sizeText("A4"), QStringLiteral("A4 · 실제 크기 21 × 29.7cm"));
    // Millimetres are divided by 10, with no trailing decimal for whole centimetres.
    EXPECT_EQ(PaperGeometry::cm(600), QStringLiteral("60"));
    EXPECT_EQ(PaperGeometry::cm(1800), QStringLiteral("180"));
    EXPECT_EQ(PaperGeometry::cm(841), QStringLiteral("84.1"));
}

TEST(PaperGeometry, LegendJoinsWhatApplies) {
    const QString overflow = QStringLiteral("흐린 부분은 비율이 달라 잘려요 — 끌어서 위치 조정");
    const QString trim = QStringLiteral("점선 = 재단선 (바깥 1.5mm는 인쇄 후 잘림)");
    // A 2:1 picture in fill mode overflows, and the bleed adds the trim note; the two are joined
    // with " · ".
    EXPECT_EQ(a4({2000, 1000}).legend(), overflow + QStringLiteral(" · ") + trim);
    EXPECT_EQ(a4({2000, 1000}, false).legend(), trim);
    EXPECT_EQ(a4({2000, 1000}, true, {0.5, 0.5}, false).legend(), overflow);
    // Exact A4 proportions with no bleed leave nothing to say.
    EXPECT_EQ(a4({210, 297}, true, {0.5, 0.5}, false).legend(), QString());
}

TEST(SizeMap, BannerIsComparedWithA4AndA1) {
    const auto& all = PrintPreset::all();
    const auto ids = [](const QList<SizeMap::Box>& boxes) {
        QStringList list;
        for (const auto& b : boxes) list << b.id;
        return list;
    };
    // Boxes come largest first, and the banner, the last preset, is compared only with A1 and A4.
    const auto banner = SizeMap::boxes(all.last(), false, {40, 40});
    // Largest first.
    EXPECT_EQ(ids(banner), (QStringList{all.last().id, "A1", "A4"}));
    const auto a3 = SizeMap::boxes(all[1], false, {40, 40});
    EXPECT_EQ(ids(a3), (QStringList{"A1", "A2", "A3", "A4"}));
    // Only the box of the chosen preset is marked current.
    for (const auto& box : a3) EXPECT_EQ(box.current, box.id == QStringLiteral("A3"));
    EXPECT_EQ(SizeMap::help(all[0]),
              QStringLiteral("실제 크기 비교: A4 · A3 · A2 · A1. 채워진 칸이 지금 고른 크기예요."));
}

TEST(SizeMap, BoxesAreAnchoredBottomLeftAndScaledToTheLargest) {
    // With true, each box is wider than tall, and the first preset is compared with four sizes.
    const auto boxes = SizeMap::boxes(PrintPreset::all()[0], true, {40, 40});
    ASSERT_EQ(boxes.size(), 4);
    // Landscape A1 (841 × 594) is the largest and fills the width.
    EXPECT_DOUBLE_EQ(boxes[0].rect.width(), 40);
    for (const auto& box : boxes) {
        EXPECT_DOUBLE_EQ(box.rect.left(), 0);
        // Each box shares the bottom-left corner of the 40 × 40 area.
        EXPECT_DOUBLE_EQ(box.rect.bottom(), 40);
        EXPECT_GT(box.rect.width(), box.rect.height());
    }
}

TEST(Checkerboard, CoversTheAreaWithGreyOnEvenSquares) {
    // A 25 × 25 area has a 3 × 3 grid of 10-point cells. Grey falls where row plus column is even,
    // five cells in all. The listed squares keep their full 10 × 10 size past the edge.
    const QList<QRectF> squares = Checkerboard::greySquares({25, 25});
    const QList<QRectF> expected = {
        {0, 0, 10, 10}, {20, 0, 10, 10}, {10, 10, 10, 10}, {0, 20, 10, 10}, {20, 20, 10, 10}};
    EXPECT_EQ(squares, expected);
    EXPECT_EQ(Checkerboard::greySquares({0, 0}).size(), 1);  // the corner square, cut to nothing
}
