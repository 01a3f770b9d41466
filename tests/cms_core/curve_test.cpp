/*
 * Checks Curve evaluation, inversion, tabulation and identity detection against values worked out
 * by hand. The analytic kinds (identity, gamma and parametric types 0 to 4) are compared with
 * their closed forms, including inputs below zero and exactly at the knee d. Table curves are
 * checked for float interpolation, for clamping, and for lookups that stay inside the table. The
 * inverse tests cover the closed forms, the bisection used when a closed form declines, and flat,
 * tied and falling tables. The srgb helper supplies one realistic parametric curve that several
 * tests share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cms/curve.h"

using cms::Curve;

namespace {

// The sRGB curve as stored by profiles: g, a, b, c, d.
Curve srgb() { return Curve::parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0}); }

}  // namespace

TEST(CurveEval, AnalyticKinds) {
    struct Case {
        const char* what;
        Curve curve;
        double x, y;
    };
    // Worked values, with parameters in the order g, a, b, c, d, e, f. Type 1 {2,1,-0.5} at 0.75
    // gives (0.75 − 0.5)² = 0.0625, and at 0.25, which is below −b/a = 0.5, it gives 0. Type 2
    // adds c = 0.1, giving 0.1625. For type 4, below d = 0.2 the value is c·x + f = 0.5·0.1 + 0.05
    // = 0.1, and above d it is (x)² + e = 0.25 + 0.1 = 0.35.
    const Case cases[] = {
        {"identity", Curve::identity(), -0.25, -0.25},
        {"gamma", Curve::gamma_curve(2.2), 0.5, std::pow(0.5, 2.2)},
        {"gamma odd below zero", Curve::gamma_curve(2.2), -0.5, -std::pow(0.5, 2.2)},
        {"type 0", Curve::parametric(0, {2.0}), -0.5, -0.25},
        {"type 1 below -b/a", Curve::parametric(1, {2, 1, -0.5}), 0.25, 0.0},
        {"type 1 above", Curve::parametric(1, {2, 1, -0.5}), 0.75, 0.0625},
        {"type 1 a = 0", Curve::parametric(1, {2, 0, 0.5}), 0.75, 0.0},
        {"type 2 below -b/a gives c", Curve::parametric(2, {2, 1, -0.5, 0.1}), 0.25, 0.1},
        {"type 2 above", Curve::parametric(2, {2, 1, -0.5, 0.1}), 0.75, 0.1625},
        {"type 2 a = 0 gives c", Curve::parametric(2, {2, 0, 0.5, 0.1}), 0.75, 0.1},
        {"type 3 linear part", srgb(), 0.02, 0.02 / 12.92},
        {"type 3 power part", srgb(), 0.5, std::pow((0.5 + 0.055) / 1.055, 2.4)},
        // sRGB has an offset (b ≠ 0), so below zero its linear part continues.
        {"type 3 with offset continues linearly below zero", srgb(), -0.5, -0.5 / 12.92},
        {"type 3 without offset is odd below zero", Curve::parametric(3, {2.4, 1.5, 0, 0.5, 0}), -0.5,
         -std::pow(0.75, 2.4)},
        {"type 3 with offset: linear below d", Curve::parametric(3, {2, 1, 0.1, 0.5, 0.2}), -0.5, -0.25},
        {"type 3 a·x+b <= 0", Curve::parametric(3, {2, 1, -0.5, 0.5, 0.2}), 0.3, 0.0},
        {"type 4 below d", Curve::parametric(4, {2, 1, 0, 0.5, 0.2, 0.1, 0.05}), 0.1, 0.1},
        {"type 4 above d", Curve::parametric(4, {2, 1, 0, 0.5, 0.2, 0.1, 0.05}), 0.5, 0.35},
        // Exactly at d the power part applies (0.1 + 0.2², not 0.5·0.2 + 0.05).
        {"type 4 at d", Curve::parametric(4, {2, 1, 0, 0.5, 0.2, 0.1, 0.05}), 0.2, 0.1 + 0.2 * 0.2},
        {"type 3 at d", Curve::parametric(3, {2, 1, 0.1, 0.5, 0.2}), 0.2, (0.2 + 0.1) * (0.2 + 0.1)},
    };
    // EXPECT_DOUBLE_EQ allows only a few ulps, so every analytic kind must be evaluated in double
    // precision.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.curve.eval(c.x), c.y) << c.what;
}

TEST(CurveEval, TablesInterpolateInFloatAndClamp) {
    const Curve ramp = Curve::from_table({0.0f, 1.0f});
    EXPECT_DOUBLE_EQ(ramp.eval(0.25), 0.25);
    EXPECT_DOUBLE_EQ(ramp.eval(-3.0), 0.0);
    EXPECT_DOUBLE_EQ(ramp.eval(7.0), 1.0);

    // Three samples make two intervals. An input of 0.25 sits halfway through the first interval,
    // giving 0.1. An input of 0.75 sits halfway through the second, giving 0.2 + 0.5·0.8 = 0.6.
    // The float comparisons match the table's float arithmetic.
    const Curve t = Curve::from_table({0.0f, 0.2f, 1.0f});
    EXPECT_FLOAT_EQ(float(t.eval(0.25)), 0.1f);
    EXPECT_FLOAT_EQ(float(t.eval(0.75)), 0.6f);
    EXPECT_FLOAT_EQ(float(t.eval(1.0)), 1.0f);  // last cell with fraction 1

    // A one-sample table is constant for every input, and an empty table passes its input through.
    const Curve single = Curve::from_table({0.7f});
    for (double x : {-1.0, 0.0, 0.5, 3.0}) EXPECT_FLOAT_EQ(float(single.eval(x)), 0.7f);
    EXPECT_FLOAT_EQ(float(Curve::from_table({}).eval(0.3)), 0.3f);

    // Whatever arrives, a lookup stays inside the table.
    EXPECT_TRUE(std::isnan(t.eval(std::numeric_limits<double>::quiet_NaN())));
    // Infinity clamps to the last entry, while NaN is not clamped to any entry and comes out as
    // NaN.
    EXPECT_FLOAT_EQ(float(t.eval(std::numeric_limits<double>::infinity())), 1.0f);
}

TEST(CurveInverse, AnalyticKinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Curve curve;
        double y, x;
    };
    // Worked inverse for type 1 {2,1,-0.5}: x = (y^(1/g) − b)/a, so y = 0.0625 gives 0.25 + 0.5 =
    // 0.75. Any y ≤ 0 maps to −b/a = 0.5. Type 2 does the same for y ≤ c, and type 4 when y − e ≤
    // 0.
    const Case cases[] = {
        {"gamma odd below zero", Curve::gamma_curve(2.2), -0.2, -std::pow(0.2, 1 / 2.2)},
        {"gamma 0 is the identity", Curve::gamma_curve(0.0), 0.3, 0.3},
        {"type 0", Curve::parametric(0, {2.0}), 0.25, 0.5},
        {"sRGB linear part", srgb(), 0.001, 0.001 * 12.92},
        {"sRGB power part", srgb(), 0.5, std::pow(0.5, 1 / 2.4) * 1.055 - 0.055},
        {"sRGB continues linearly below zero", srgb(), -0.5, -0.5 * 12.92},
        {"type 3 without offset is odd below zero", Curve::parametric(3, {2.4, 1.5, 0, 0.5, 0}), -std::pow(0.75, 2.4),
         -0.5},
        {"type 1 y <= 0 gives -b/a", Curve::parametric(1, {2, 1, -0.5}), 0.0, 0.5},
        {"type 1", Curve::parametric(1, {2, 1, -0.5}), 0.0625, 0.75},
        {"type 2 y <= c gives -b/a", Curve::parametric(2, {2, 1, -0.5, 0.1}), 0.05, 0.5},
        {"type 2", Curve::parametric(2, {2, 1, -0.5, 0.1}), 0.1625, 0.75},
        {"type 3 c = 0 below the knee", Curve::parametric(3, {2, 1, 0.1, 0.0, 0.2}), 0.05, 0.0},
        {"type 4 below the knee", Curve::parametric(4, {2, 1, 0, 0.5, 0.2, 0.1, 0.05}), 0.1, 0.1},
        {"type 4 above the knee", Curve::parametric(4, {2, 1, 0, 0.5, 0.2, 0.1, 0.05}), 0.35, 0.5},
        {"type 4 y - e <= 0 gives -b/a", Curve::parametric(4, {2, 1, -0.3, 0.5, 0.1, 0.2, 0.5}), 0.2, 0.3},
        {"type 4 c = 0", Curve::parametric(4, {2, 1, 0, 0.0, 0.2, 0.1, 0.05}), 0.01, 0.0},
        {"NaN passes through", Curve::gamma_curve(2.2), nan, nan},
    };
    // NaN never compares near to anything, so expected NaN results are checked with isnan instead.
    for (const auto& c : cases) {
        if (std::isnan(c.x)) {
            EXPECT_TRUE(std::isnan(c.curve.eval_inverse(c.y))) << c.what;
        } else {
            EXPECT_NEAR(c.curve.eval_inverse(c.y), c.x, 1e-12) << c.what;
        }
    }
}

// These curves have no usable closed-form inverse, so the result comes from bisection over 0..1. A
// curve that is 0 everywhere gives 1 for any y above it and 0 for any y below it.
TEST(CurveInverse, BisectionWhenClosedFormDeclines) {
    // a = 0: evaluates to 0 everywhere, so every positive y lies above it.
    const Curve flat = Curve::parametric(1, {2, 0, 0.5});
    EXPECT_NEAR(flat.eval_inverse(0.5), 1.0, 1e-15);
    EXPECT_NEAR(flat.eval_inverse(-0.5), 0.0, 1e-15);

    // Type 0 with a zero exponent is not the identity: the closed form
    // declines and the result stays inside 0..1.
    const double x = Curve::parametric(0, {0.0}).eval_inverse(3.0);
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 1.0);

    // Type 2 with a = 0 is constant c: bisection still ends inside 0..1.
    const double x2 = Curve::parametric(2, {1, 0, 0, 0.4}).eval_inverse(0.2);
    // The constant 0.4 lies above y = 0.2 at every x, so bisection ends at the low end, 0.
    EXPECT_NEAR(x2, 0.0, 1e-15);

    // A falling parametric curve found by bisection, checked by evaluating.
    const Curve falling = Curve::parametric(4, {1, 0, 0, -1, 2, 0, 1});  // 1 - x below d = 2
    // a = 0 declines the closed form; bisection honours the falling direction.
    EXPECT_NEAR(falling.eval_inverse(0.25), 0.75, 1e-12);
}

TEST(CurveInverse, TableCorners) {
    struct Case {
        const char* what;
        std::vector<float> table;
        double y, x;
    };
    // A table of n samples covers 0..1 in n − 1 equal steps. In {0,0.5,0.5,1}, y = 0.5 resolves to
    // index 1 of 3 steps, which is 1/3. In {1,0.5,0,0}, y = −0.5 lies beyond the end and goes to
    // the inner end of the flat tail, index 2, which is 2/3. In {0,5e-8,1}, the first two samples
    // count as one flat start, so y = 0 maps to index 1, which is 0.5.
    const Case cases[] = {
        {"flat start inverts to its inner end", {0, 0, 0, 0.5, 1}, 0.0, 0.5},
        {"below the start", {0, 0, 0, 0.5, 1}, -1.0, 0.5},
        {"end value", {0, 0, 0, 0.5, 1}, 1.0, 1.0},
        {"flat end inverts to its inner end", {0, 0.5, 1, 1, 1}, 1.0, 0.5},
        {"beyond the end", {0, 0.5, 1, 1, 1}, 2.0, 0.5},
        {"inside", {0, 0.5, 1}, 0.75, 0.75},
        {"ties inside fall to the lower interval", {0, 0.5, 0.5, 1}, 0.5, 1.0 / 3.0},
        {"decreasing", {1, 0.5, 0}, 0.75, 0.25},
        {"decreasing at its start", {1, 1, 0.5, 0}, 1.0, 1.0 / 3.0},
        {"decreasing beyond its end", {1, 0.5, 0, 0}, -0.5, 2.0 / 3.0},
        {"constant", {0.3f, 0.3f, 0.3f}, 0.3, 1.0},
        {"almost equal samples count as equal", {0, 5e-8f, 1}, 0.0, 0.5},
        {"one sample returns the input", {0.7f}, 0.2, 0.2},
        {"no samples returns the input", {}, 0.2, 0.2},
    };
    for (const auto& c : cases) EXPECT_NEAR(Curve::from_table(c.table).eval_inverse(c.y), c.x, 1e-6) << c.what;
}

TEST(CurveInverse, RoundTripsThroughRealisticTables) {
    // A 1024-point table of the sRGB curve must invert closely enough that evaluating the inverse
    // returns y to within 1e-6.
    const Curve table = Curve::from_table(srgb().sample(1024));
    for (double y : {0.001, 0.01, 0.2, 0.5, 0.9, 0.999}) EXPECT_NEAR(table.eval(table.eval_inverse(y)), y, 1e-6);
}

TEST(CurveTabulation, SamplePoints) {
    const Curve g = Curve::gamma_curve(2.0);
    // sample(n) evaluates at i/(n − 1). Here n = 5 gives the points 0, 0.25, 0.5, 0.75 and 1.
    const auto s = g.sample(5);
    ASSERT_EQ(s.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(s[i], float(std::pow(i / 4.0, 2.0)));

    const auto t256 = srgb().tabulate_256();
    ASSERT_EQ(t256.size(), 256u);
    // tabulate_256 evaluates at j/255 and tabulate_4097 at j/4096. Both are compared exactly with
    // float(eval(...)), so no other rounding may be added.
    for (std::size_t j : {0u, 1u, 10u, 128u, 255u}) EXPECT_EQ(t256[j], float(srgb().eval(j / 255.0)));

    const auto t4097 = srgb().tabulate_4097();
    ASSERT_EQ(t4097.size(), 4097u);
    for (std::size_t j : {0u, 1u, 165u, 2048u, 4095u}) EXPECT_EQ(t4097[j], float(srgb().eval(j / 4096.0)));
    EXPECT_EQ(t4097[4096], float(srgb().eval(1.0)));

    // Tables tabulate through their own float interpolation.
    const Curve table = Curve::from_table({0.0f, 0.25f, 1.0f});
    // Entry 1024 is x = 0.25, halfway through the first of two intervals, so the result is 0.125.
    const auto tt = table.tabulate_4097();
    EXPECT_EQ(tt[1024], 0.125f);
    EXPECT_EQ(tt[4096], 1.0f);
}

TEST(CurveIdentity, Detection) {
    struct Case {
        const char* what;
        Curve curve;
        bool identity;
    };
    // One step of 16-bit encoding. A table counts as the identity when every sample lies within
    // half a step of the ramp.
    const float step = 1.0f / 65535.0f;
    const Case cases[] = {
        {"identity", Curve::identity(), true},
        {"gamma 1", Curve::gamma_curve(1.0), true},
        {"gamma within 1e-9", Curve::gamma_curve(1.0 + 5e-10), true},
        {"gamma 1.001", Curve::gamma_curve(1.001), false},
        {"type 0 with g 1", Curve::parametric(0, {1.0}), true},
        {"type 1 that happens to be linear", Curve::parametric(1, {1, 1, 0}), false},
        {"two-entry ramp", Curve::from_table({0, 1}), true},
        {"ramp within half a step", Curve::from_table({0, 0.5f + step / 2, 1}), true},
        {"ramp off by two steps", Curve::from_table({0, 0.5f + 2 * step, 1}), false},
        {"single sample", Curve::from_table({0.0f}), false},
        {"falling ramp", Curve::from_table({1, 0}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.curve.is_identity(), c.identity) << c.what;
}
