/*
 * Tests the synthetic CMYK printer model and the code built on it. They cover Lab for given inks,
 * flare, dot gain, the CMYK to Lab table, the gamut boundary and its perceptual mapping, the CMY
 * ink solver and the CMYK separation. Each gamut test builds its own boundary with
 * GamutBoundary::compute. The solver and separation results are checked by running the inks they
 * return back through model_lab.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cms/gamut_boundary.h"
#include "cms/ink_solver.h"
#include "cms/printer_model.h"
#include "cms/synth.h"

namespace cms {
namespace {

// Clamps to [0, 1], scales by 65535 and rounds half up with floor(x + 0.5). For example, 0.5 gives
// 32767.5 + 0.5, which floors to 32768, the code that a = b = 0 has below.
uint32_t unorm16(float v) { return static_cast<uint32_t>(std::floor(std::clamp(double(v), 0.0, 1.0) * 65535.0 + 0.5)); }

TEST(PrinterModel, LabAtReferenceInkSets) {
    struct Case {
        double c, m, y, k;
        LabColor expected;
        double tolerance;
    };
    // Paper must come out exact. The other expected values are given to two decimals, so they get
    // a tolerance of 0.005.
    const Case cases[] = {
        {0, 0, 0, 0, {100.0, 0.0, 0.0}, 1e-9},  // paper is the reference white
        {0, 0, 0, 1, {17.44, 0.0, 0.60}, 0.005},
        {1, 1, 1, 1, {6.03, 0.0, 0.08}, 0.005},
    };
    for (const Case& t : cases) {
        const LabColor lab = model_lab(t.c, t.m, t.y, t.k);
        // The four inks are streamed with no separator, only to tell the failing case apart.
        EXPECT_NEAR(lab.l, t.expected.l, t.tolerance) << t.c << t.m << t.y << t.k;
        EXPECT_NEAR(lab.a, t.expected.a, t.tolerance);
        EXPECT_NEAR(lab.b, t.expected.b, t.tolerance);
    }
}

TEST(PrinterModel, InksOutsideTheRangeAreClamped) {
    // Every ink outside [0, 1] is expected to act exactly like its clamped value, so the two
    // results must match bit for bit.
    const LabColor over = model_lab(1.7, -0.4, 2.0, -1.0);
    const LabColor clamped = model_lab(1.0, 0.0, 1.0, 0.0);
    EXPECT_EQ(over.l, clamped.l);
    EXPECT_EQ(over.a, clamped.a);
    EXPECT_EQ(over.b, clamped.b);
}

TEST(PrinterModel, FlareIsTheListedShareOfPaper) {
    // EXPECT_EQ on doubles means any change in how flare is computed, even in rounding, fails
    // here.
    const auto f = printer::flare();
    EXPECT_EQ(f[0], 0.005068895596631678);
    EXPECT_EQ(f[1], 0.005257099768338185);
    EXPECT_EQ(f[2], 0.004473965060811087);
}

TEST(PrinterModel, DotGainPeaksAtMidTones) {
    // At 50% coverage the whole gain is added (0.5 + 0.14 = 0.64), and DOUBLE_EQ allows for
    // rounding. Both ends stay fixed, and a negative coverage is clamped to 0.
    EXPECT_DOUBLE_EQ(printer::apply_dot_gain(0.5, 0.14), 0.64);
    EXPECT_EQ(printer::apply_dot_gain(0.0, 0.17), 0.0);
    EXPECT_EQ(printer::apply_dot_gain(1.0, 0.17), 1.0);
    EXPECT_EQ(printer::apply_dot_gain(-2.0, 0.17), 0.0);
}

TEST(PrinterModel, ForwardTableNodeForSolidCyan) {
    // The node for C = 1 (other inks 0) in legacy 16-bit Lab.
    const Clut clut = cmyk_to_lab_clut();
    ASSERT_EQ(clut.grid(), (std::vector<uint32_t>{11, 11, 11, 11}));
    // strides()[0] is the sample step of the first (cyan) axis, so 10 steps reach its last grid
    // node with the other inks at 0. The three samples from there are L, a and b.
    const std::size_t node = 10 * clut.strides()[0];
    EXPECT_EQ(unorm16(clut.samples()[node + 0]), 37992u);
    EXPECT_EQ(unorm16(clut.samples()[node + 1]), 22869u);
    EXPECT_EQ(unorm16(clut.samples()[node + 2]), 19868u);
    // Node 0 is paper: L = 100 → 65280 in the legacy encoding, a = b = 0 → 32768.
    EXPECT_EQ(unorm16(clut.samples()[0]), 65280u);
    EXPECT_EQ(unorm16(clut.samples()[1]), 32768u);
    EXPECT_EQ(unorm16(clut.samples()[2]), 32768u);
}

TEST(GamutBoundary, DarkestPrintableLightness) {
    const GamutBoundary g = GamutBoundary::compute();
    // Lightness of the darkest colour the model can print, to within 5e-5.
    EXPECT_NEAR(g.l_min, 6.0856, 5e-5);
}

TEST(GamutBoundary, SmoothingWidensThenAverages) {
    // One spike in the top row next to the hue seam: the maximum pass spreads
    // it over 3×3 cells (wrapping to column 71, rows clamped), the mean pass
    // then counts the clamped top row twice.
    GamutBoundary::Table raw{};
    raw[40][0] = 9.0;
    // Worked through with 3×3 windows and rows clamped at 40. The maximum pass sets rows 39–40,
    // columns 71, 0 and 1 to 9. The mean at [40][71] covers columns 70, 71 and 0 and rows 39, 40
    // and 40, so 6 of its 9 cells are 9, giving 6. At [38][0] only row 39 counts, giving 3.
    const GamutBoundary::Table s = smooth_boundary(raw);
    EXPECT_DOUBLE_EQ(s[40][0], 9.0);   // all nine neighbours were widened
    EXPECT_DOUBLE_EQ(s[40][71], 6.0);  // column 70 is outside the widened block
    EXPECT_DOUBLE_EQ(s[39][0], 6.0);   // row 38 is outside it
    EXPECT_DOUBLE_EQ(s[38][0], 3.0);
    EXPECT_DOUBLE_EQ(s[37][0], 0.0);
    EXPECT_DOUBLE_EQ(s[40][2], 3.0);
    EXPECT_DOUBLE_EQ(s[40][3], 0.0);
}

// L from 0 to 100 maps linearly onto [l_min, 100], and L above 100 is held at 100. Neutrals keep a
// = b = 0 exactly.
TEST(GamutBoundary, PerceptualMappingScalesLightnessOntoPrintableBlack) {
    const GamutBoundary g = GamutBoundary::compute();
    struct Case {
        double l, expected;
    };
    const Case cases[] = {
        {0.0, g.l_min}, {100.0, 100.0}, {100.390625, 100.0}, {50.0, g.l_min + 50.0 * (100.0 - g.l_min) / 100.0}};
    for (const Case& t : cases) {
        const LabColor m = g.map_perceptual({t.l, 0.0, 0.0});
        EXPECT_DOUBLE_EQ(m.l, t.expected) << t.l;
        EXPECT_EQ(m.a, 0.0);
        EXPECT_EQ(m.b, 0.0);
    }
}

TEST(GamutBoundary, PerceptualMappingCompressesChromaAndKeepsHue) {
    const GamutBoundary g = GamutBoundary::compute();
    double previous = 0.0;
    for (double chroma : {5.0, 20.0, 60.0, 120.0, 400.0}) {
        // Hue is fixed at 2 rad while chroma grows. The output must keep that hue, never gain
        // chroma and grow strictly as the input does.
        const double h = 2.0;  // radians, in the red–yellow to green quadrant
        const LabColor m = g.map_perceptual({55.0, chroma * std::cos(h), chroma * std::sin(h)});
        const double out = std::hypot(m.a, m.b);
        EXPECT_NEAR(std::atan2(m.b, m.a), h, 1e-12);
        EXPECT_LE(out, chroma + 1e-12);
        EXPECT_GT(out, previous) << "compression keeps the order of chroma";
        previous = out;
    }
    // Far outside the gamut the result approaches, but never passes, the boundary.
    const LabColor far = g.map_perceptual({55.0, 1000.0, 0.0});
    const LabColor farther = g.map_perceptual({55.0, 5000.0, 0.0});
    // Only checks that a does not fall as chroma rises from 1000 to 5000.
    EXPECT_LE(far.a, farther.a);
}

// Inks are clamped to [0, 1], then the excess over the limit is taken evenly from the inks still
// above 0. Case four worked: the sum of 2.0 is 1.5 over, so 0.5 comes off each ink and cyan is
// clamped from -0.4 to 0. That leaves 0.9, which is 0.4 over, so 0.2 comes off each of the other
// two, giving 0.3 and 0.2.
TEST(InkSolver, ProjectionRespectsTheInkLimit) {
    struct Case {
        Cmy in;
        double limit;
        Cmy expected;
    };
    const Case cases[] = {
        {{0.5, -0.2, 1.4}, 3.0, {0.5, 0.0, 1.0}},  // only clamping
        {{1.0, 1.0, 1.0}, 2.4, {0.8, 0.8, 0.8}},   // excess spread evenly
        {{1.0, 1.0, 0.0}, 1.0, {0.5, 0.5, 0.0}},   // only over inks in use
        {{1.0, 0.9, 0.1}, 0.5, {0.3, 0.2, 0.0}},   // second pass after an ink hits 0
        {{0.0, 0.0, 0.0}, 0.0, {0.0, 0.0, 0.0}},
    };
    for (const Case& t : cases) {
        const Cmy out = project_inks(t.in, t.limit);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], t.expected[i], 1e-12) << i;
        EXPECT_LE(out[0] + out[1] + out[2], t.limit + 1e-9);
    }
}

TEST(InkSolver, FindsTheInksOfAModelColour) {
    const LabColor target = model_lab(0.3, 0.55, 0.2, 0.1);
    const Cmy seeds[] = {{0.3, 0.3, 0.3}};
    // The 0.1 passed equals the black the target was built with, so only C, M and Y must be found
    // from the single seed, under a limit of 2.9.
    const InkSolution s = solve_inks(target, seeds, 0.1, 2.9);
    EXPECT_LT(s.error, 1e-3);
    EXPECT_NEAR(s.inks[0], 0.3, 1e-4);
    EXPECT_NEAR(s.inks[1], 0.55, 1e-4);
    EXPECT_NEAR(s.inks[2], 0.2, 1e-4);
}

TEST(InkSolver, OutOfGamutTargetStaysWithinTheLimit) {
    const LabColor target{20.0, 0.0, 0.0};  // darker than CMY alone at a 1.0 limit
    const Cmy seeds[] = {{0.3, 0.3, 0.3}, {0.8, 0.8, 0.8}};
    const InkSolution s = solve_inks(target, seeds, 0.0, 1.0);
    EXPECT_LE(s.inks[0] + s.inks[1] + s.inks[2], 1.0 + 1e-9);
    // The target cannot be reached within the limit, so the error stays above 1 while the total
    // ink is held to 1.0.
    EXPECT_GT(s.error, 1.0);
}

TEST(Separation, BlackFollowsTheGreyComponent) {
    // The values fit black being 0 up to a grey of 0.2 and 0.95 · ((g − 0.2) / 0.8)^1.1 above it.
    // For g = 0.6 that gives 0.95 · 0.5^1.1.
    EXPECT_EQ(black_for_grey(0.0), 0.0);
    EXPECT_EQ(black_for_grey(0.2), 0.0);
    EXPECT_DOUBLE_EQ(black_for_grey(1.0), 0.95);
    EXPECT_DOUBLE_EQ(black_for_grey(0.6), 0.95 * std::pow(0.5, 1.1));
}

TEST(Separation, LightColoursGetNoBlack) {
    // A pale colour: its CMY-only solution has little grey component.
    const Cmyk s = separate(model_lab(0.15, 0.1, 0.3, 0.0), std::nullopt);
    EXPECT_EQ(s.k, 0.0);
    EXPECT_NEAR(s.c, 0.15, 1e-3);
    EXPECT_NEAR(s.m, 0.1, 1e-3);
    EXPECT_NEAR(s.y, 0.3, 1e-3);
}

TEST(Separation, DarkNeutralGetsBlackAndMatches) {
    const LabColor target{30.0, 0.0, 0.0};
    const Cmyk s = separate(target, std::nullopt);
    EXPECT_GT(s.k, 0.3);
    // Besides getting black, the separation must keep total ink within 3.0 and land within 0.01 of
    // the target in each Lab channel.
    EXPECT_LE(s.c + s.m + s.y + s.k, 3.0 + 1e-9);
    const LabColor got = model_lab(s.c, s.m, s.y, s.k);
    EXPECT_NEAR(got.l, 30.0, 1e-2);
    EXPECT_NEAR(got.a, 0.0, 1e-2);
    EXPECT_NEAR(got.b, 0.0, 1e-2);
}

// Nodes of the 21-point Lab → CMYK tables, computed directly.
TEST(Separation, TableNodesAtTheLightEnd) {
    const GamutBoundary g = GamutBoundary::compute();
    // Maps a node index 0–20 onto the table's Lab range, L in [0, 100.390625] and a, b in [−128,
    // 127.99609375]. Node (20, 10, 10) is L 100.390625 with a = b = −0.001953125.
    const auto lab = [](int li, int ai, int bi) {
        return LabColor{li / 20.0 * 100.390625, ai / 20.0 * 255.99609375 - 128.0, bi / 20.0 * 255.99609375 - 128.0};
    };
    auto bytes = [](const Cmyk& s) {
        return std::array<uint32_t, 4>{unorm16(float(s.c)), unorm16(float(s.m)), unorm16(float(s.y)),
                                       unorm16(float(s.k))};
    };
    using Q = std::array<uint32_t, 4>;
    EXPECT_EQ(bytes(separate(lab(20, 10, 10), std::nullopt)), (Q{0, 0, 0, 0}));
    // a = −0.0019 with b = −128 is a strong blue lighter than paper: full cyan and some magenta.
    // After perceptual mapping, the same node separates to bare paper.
    EXPECT_EQ(bytes(separate(lab(20, 10, 0), std::nullopt)), (Q{65535, 4425, 0, 0}));
    EXPECT_EQ(bytes(separate(g.map_perceptual(lab(20, 10, 0)), std::nullopt)), (Q{0, 0, 0, 0}));
}

}  // namespace
}  // namespace cms
