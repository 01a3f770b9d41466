#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cms/clut.h"
#include "cms/engine_math.h"

using cms::Clut;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A table of an affine function of the coordinates: every interpolation
// scheme reproduces it exactly, so any fault in node order, strides or
// cell selection shows.
Clut affine(std::vector<uint32_t> grid) {
    return Clut::sample(grid, 2, [](std::span<const float> x, std::span<float> out) {
        float a = 0.1f, b = 1.0f;
        for (std::size_t k = 0; k < x.size(); ++k) {
            a += float(k + 1) * x[k];
            b -= 0.5f * float(k % 3) * x[k];
        }
        out[0] = a;
        out[1] = b;
    });
}

void expect_affine(const Clut& clut, std::vector<float> in) {
    float expected_a = 0.1f, expected_b = 1.0f;
    for (std::size_t k = 0; k < in.size(); ++k) {
        const float x = std::fmin(std::fmax(in[k], 0.0f), 1.0f);
        const float used = clut.grid()[k] < 2 ? 0.0f : x;  // one-point axes ignore their input
        expected_a += float(k + 1) * used;
        expected_b -= 0.5f * float(k % 3) * used;
    }
    float out[2];
    clut.eval(in.data(), out);
    EXPECT_NEAR(out[0], expected_a, 1e-5);
    EXPECT_NEAR(out[1], expected_b, 1e-5);
}

}  // namespace

TEST(ClutLayout, LastDimensionFastest) {
    const Clut c({2, 3, 4}, 2, std::vector<float>(48));
    EXPECT_EQ(c.strides(), (std::vector<uint32_t>{24, 8, 2}));
    // A one-point axis counts as one in the strides of the axes before it.
    const Clut d({3, 1, 2}, 1, std::vector<float>(6));
    EXPECT_EQ(d.strides(), (std::vector<uint32_t>{2, 2, 1}));
}

TEST(ClutLayout, SampleVisitsNodesInOrder) {
    std::vector<std::vector<float>> seen;
    const Clut c = Clut::sample({2, 3}, 1, [&](std::span<const float> x, std::span<float> out) {
        seen.emplace_back(x.begin(), x.end());
        out[0] = float(seen.size());
    });
    const std::vector<std::vector<float>> expected = {{0, 0}, {0, 0.5f}, {0, 1}, {1, 0}, {1, 0.5f}, {1, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(c.samples(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // A one-point axis has coordinate 0.
    seen.clear();
    (void)Clut::sample({1, 2}, 1,
                       [&](std::span<const float> x, std::span<float>) { seen.emplace_back(x.begin(), x.end()); });
    EXPECT_EQ(seen, (std::vector<std::vector<float>>{{0, 0}, {0, 1}}));
}

TEST(ClutEval, AffineFunctionsAreReproducedForEveryInputCount) {
    struct Case {
        std::vector<uint32_t> grid;
        std::vector<float> in;
    };
    const Case cases[] = {
        {{5}, {0.3f}},
        {{2, 7}, {0.8f, 0.15f}},
        {{2, 3, 4}, {0.7f, 0.2f, 0.9f}},
        {{2, 3, 4}, {0.1f, 0.9f, 0.5f}},
        {{4, 2, 3}, {0.35f, 0.6f, 0.05f}},
        {{3, 2, 4, 5}, {0.4f, 0.3f, 0.8f, 0.1f}},
        {{3, 2, 4, 5}, {0.0f, 0.3f, 0.8f, 0.1f}},
        {{2, 3, 2, 2, 3}, {0.2f, 0.7f, 0.4f, 0.9f, 0.6f}},
        {{2, 2, 2, 2, 2, 2, 2}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}},
        {{2, 3, 4}, {-0.2f, 1.7f, 1.0f}},  // clamped; exactly 1 uses the last cell
        {{3, 1, 2}, {0.5f, 0.9f, 0.25f}},  // the one-point axis ignores its input
        {{1, 3, 2, 2}, {0.9f, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.grid));
        expect_affine(affine(c.grid), c.in);
    }
}

TEST(ClutEval, OneInputInterpolatesAndClamps) {
    const Clut c({3}, 1, {0.0f, 0.5f, 2.0f});
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.25f, 0.25f}, {0.75f, 1.25f}, {1.0f, 2.0f}, {1.7f, 2.0f}, {-0.2f, 0.0f}};
    for (const auto& k : cases) {
        float out;
        c.eval(&k.in, &out);
        EXPECT_FLOAT_EQ(out, k.out) << k.in;
    }
    const Clut single({1}, 2, {0.3f, 0.6f});
    float in = 0.8f, out[2];
    single.eval(&in, out);
    EXPECT_EQ(out[0], 0.3f);
    EXPECT_EQ(out[1], 0.6f);
}

// A 2×2×2 lattice whose three outputs are indicators of the nodes (1,1,0),
// (1,0,1) and (0,1,1): the output of the node on the path of the chosen
// tetrahedron carries w2 − w3, the others 0.
TEST(ClutEval, TetrahedronChoice) {
    std::vector<float> s(8 * 3, 0.0f);
    auto node = [](int i, int j, int k) { return std::size_t((i * 4 + j * 2 + k) * 3); };
    s[node(1, 1, 0) + 0] = 1;
    s[node(1, 0, 1) + 1] = 1;
    s[node(0, 1, 1) + 2] = 1;
    const Clut c({2, 2, 2}, 3, s);
    struct Case {
        const char* order;
        float r[3];
        float out[3];
    };
    const Case cases[] = {
        {"x y z", {0.6f, 0.3f, 0.1f}, {0.2f, 0, 0}}, {"x z y", {0.6f, 0.1f, 0.3f}, {0, 0.2f, 0}},
        {"z x y", {0.3f, 0.1f, 0.6f}, {0, 0.2f, 0}}, {"y x z", {0.3f, 0.6f, 0.1f}, {0.2f, 0, 0}},
        {"y z x", {0.1f, 0.6f, 0.3f}, {0, 0, 0.2f}}, {"z y x", {0.1f, 0.3f, 0.6f}, {0, 0, 0.2f}},
    };
    for (const auto& k : cases) {
        float out[3];
        c.eval(k.r, out);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(out[ch], k.out[ch], 1e-6) << k.order << " channel " << ch;
    }
}

TEST(ClutEval, EqualFractionsFollowTheXYZPath) {
    const std::vector<float> v = {0.0f, 0.1f, 0.3f, 0.7f, 0.2f, 0.9f, 0.4f, 0.8f};  // node (i,j,k) at i*4+j*2+k
    const Clut c({2, 2, 2}, 1, v);
    const float half[3] = {0.5f, 0.5f, 0.5f};
    float out;
    c.eval(half, &out);
    const float v0 = v[0], v1 = v[4], v2 = v[6], v3 = v[7];
    EXPECT_EQ(out, v0 + 0.5f * (v1 - v0) + 0.5f * (v2 - v1) + 0.5f * (v3 - v2));
}

TEST(ClutEval, TwoInputCornerWeights) {
    // Four outputs, output n is the indicator of corner n (bit 0 = first input).
    std::vector<float> s(4 * 4, 0.0f);
    const std::size_t node_of_corner[4] = {0, 2, 1, 3};  // node index = i*2 + j
    for (std::size_t corner = 0; corner < 4; ++corner) s[node_of_corner[corner] * 4 + corner] = 1.0f;
    const Clut c({2, 2}, 4, s);
    const float in[2] = {0.25f, 0.75f};
    float out[4];
    c.eval(in, out);
    const float expected[4] = {0.1875f, 0.0625f, 0.5625f, 0.1875f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out[k], expected[k]) << "corner " << k;
}

// Nodes that carry no weight are never read, so poison in them cannot leak.
TEST(ClutEval, ZeroWeightNodesAreNotRead) {
    {
        // Four inputs with fraction 0 on the first: the upper slab is skipped.
        std::vector<float> s(2 * 8, 0.5f);
        for (std::size_t k = 8; k < 16; ++k) s[k] = kNaN;
        const Clut c({2, 2, 2, 2}, 1, s);
        const float in[4] = {0.0f, 0.3f, 0.6f, 0.9f};
        float out;
        c.eval(in, &out);
        EXPECT_EQ(out, 0.5f);
    }
    {
        // Multilinear: an input exactly on a node skips the far corners.
        std::vector<float> s(4, 0.25f);
        s[1] = s[3] = kNaN;  // second input upper
        const Clut c({2, 2}, 1, s);
        const float in[2] = {0.5f, 0.0f};
        float out;
        c.eval(in, &out);
        EXPECT_EQ(out, 0.25f);
    }
}

// A NaN input stays NaN through the clamp, so it shows in every output
// rather than passing as some node's value; the cell it picks is still
// inside the table (the sanitizer builds check the reads).
TEST(ClutEval, NaNInputsGiveNaNFromInsideTheTable) {
    for (auto grid : {std::vector<uint32_t>{3}, {3, 3}, {3, 3, 3}, {3, 3, 3, 3}, {2, 2, 2, 2, 2}}) {
        SCOPED_TRACE(testing::PrintToString(grid));
        const Clut c = affine(grid);
        std::vector<float> in(grid.size(), kNaN);
        float out[2] = {0.0f, 0.0f};
        c.eval(in.data(), out);
        EXPECT_TRUE(std::isnan(out[0]));
        EXPECT_TRUE(std::isnan(out[1]));
    }
    // On a one-point axis the input is not used at all, NaN included.
    expect_affine(affine({3, 1, 2}), {0.5f, kNaN, 0.25f});
}

TEST(ClutEval, FastKernelMatchesGeneralPath) {
    const Clut c = affine({3, 4, 5});
    const float in[3] = {0.7f, 0.2f, 0.55f};
    uint32_t base = 0;
    float r[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const cms::LatticeCell cell = cms::lattice_cell(in[k], c.grid()[k]);
        base += uint32_t(cell.node) * c.strides()[k];
        r[k] = cell.fraction;
    }
    float fast[2], general[2];
    c.eval_u8_tetrahedral(base, r[0], r[1], r[2], fast);
    c.eval(in, general);
    EXPECT_EQ(fast[0], general[0]);
    EXPECT_EQ(fast[1], general[1]);
}

TEST(ClutDeathTest, ConstructionChecksItsInvariants) {
    EXPECT_DEATH(Clut({}, 1, {1.0f}), "bad CLUT dimensions");
    EXPECT_DEATH(Clut(std::vector<uint32_t>(16, 1), 1, {1.0f}), "bad CLUT dimensions");
    EXPECT_DEATH(Clut({2}, 0, {}), "bad CLUT dimensions");
    EXPECT_DEATH(Clut({2}, 16, std::vector<float>(32)), "bad CLUT dimensions");
    EXPECT_DEATH(Clut({2, 2}, 1, std::vector<float>(3)), "CLUT data length");
}
