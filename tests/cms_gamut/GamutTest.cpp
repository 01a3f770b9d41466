/*
 * Tests the gamut check between sRGB and the built-in coated CMYK profile. gamut_pipelines yields
 * a reference pipeline into encoded Lab and a round trip through the CMYK profile back to encoded
 * Lab, and delta_e is the distance between their outputs. A grid of these differences over the
 * source space is built once, and gamut_check interpolates it per pixel or, without a grid, runs
 * both pipelines. The tests pin down the alpha and darkness skips, the strict threshold, the mask
 * colour, the counts and soft proofing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "cms/builtin.h"
#include "cms/gamut.h"
#include "cms/transform.h"

namespace cms {
namespace {

const Profile& srgb() { return builtin_profile(BuiltinProfile::Srgb); }
const Profile& coated() { return builtin_profile(BuiltinProfile::CoatedCmyk); }

// Built once: the grid costs two pipeline runs per node.
struct Shared {
    GamutPipelines pipelines;
    // Optional because delta_e_grid returns an optional; grid_difference dereferences it without a
    // check.
    std::optional<Clut> grid;
};
const Shared& shared() {
    // The static initialiser runs on the first call only, so every test shares one pipeline pair
    // and one grid. A failure to build the pipelines is reported in whichever test calls first.
    static const Shared s = [] {
        auto p = gamut_pipelines(srgb(), coated());
        if (!p) ADD_FAILURE() << p.error().diagnostic();
        Shared out{std::move(p).value(), std::nullopt};
        out.grid = delta_e_grid(out.pipelines);
        return out;
    }();
    return s;
}

// Bytes map to 0..1, which are the grid's coordinates, and eval writes the single interpolated
// difference into d. The test of interpolation below shows gamut_check compares this same value
// with the threshold.
float grid_difference(uint8_t r, uint8_t g, uint8_t b) {
    const float x[3] = {r / 255.0f, g / 255.0f, b / 255.0f};
    float d = 0;
    shared().grid->eval(x, &d);
    return d;
}

struct Pixel {
    uint8_t r, g, b, a;
};

struct Checked {
    GamutCount count;
    std::vector<uint8_t> mask;
};

// Pixels become interleaved RGB bytes plus a separate alpha plane, filled only when with_alpha. An
// empty plane means every pixel counts, as the opaque cases show. The mask is pre-zeroed at four
// bytes per pixel.
Checked check(const std::vector<Pixel>& pixels, bool with_alpha, float threshold, bool use_grid = true) {
    std::vector<uint8_t> rgb, alpha;
    for (const Pixel& p : pixels) {
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
        if (with_alpha) alpha.push_back(p.a);
    }
    Checked out;
    out.mask.assign(pixels.size() * 4, 0);
    // Named so both arms of the conditional are const lvalues of one type, and the conditional
    // itself copies neither the grid nor this empty optional.
    const std::optional<Clut> none;
    out.count = gamut_check(rgb, alpha, shared().pipelines, use_grid ? shared().grid : none, threshold, out.mask);
    return out;
}

TEST(GamutPipelines, EndInEncodedLabAndRoundTripThroughTheCmykProfile) {
    const auto& p = shared().pipelines;
    EXPECT_EQ(p.reference.input_channels, 3u);
    EXPECT_EQ(p.reference.output_channels(), 3u);
    EXPECT_EQ(p.round_trip.input_channels, 3u);
    EXPECT_EQ(p.round_trip.output_channels(), 3u);
    // The round trip must contain at least one Clamp stage.
    int clamps = 0;
    for (const Stage& s : p.round_trip.stages) clamps += s.kind == StageKind::Clamp;
    EXPECT_GE(clamps, 1);
    // sRGB white is Lab (100, 0, 0): encoded (1, 0.5, 0.5) on the reference side.
    const float white[3] = {1, 1, 1};
    float lab[kMaxPipelineChannels] = {};
    eval_pipeline(p.reference, white, lab);
    EXPECT_NEAR(lab[0], 1.0f, 1e-3);
    // Encoded a and b are (value + 128) / 255, so a = 0 gives 128 / 255, about 0.50196.
    EXPECT_NEAR(lab[1], 128.0f / 255.0f, 1e-3);
    EXPECT_NEAR(lab[2], 128.0f / 255.0f, 1e-3);
}

// The profile has a class and a colour space but nothing to build a transform from. Both entry
// points must pass the engine's error through unchanged and equal to each other.
TEST(GamutPipelines, ReportTheEngineErrorOfAnUnusableSource) {
    Profile broken;  // RGB, but neither matrix/TRC nor AToB tags
    broken.profile_class = ProfileClass(ProfileClassKind::Display);
    broken.color_space = ColorSpace(ColorSpaceKind::Rgb);
    auto gamut = gamut_pipelines(broken, coated());
    ASSERT_FALSE(gamut);
    EXPECT_EQ(gamut.error().diagnostic(), "Unsupported(\"RGB profile without matrix/TRC or AToB tags\")");
    auto proof = soft_proof_pipeline(broken, coated(), RenderingIntent::Perceptual);
    ASSERT_FALSE(proof);
    EXPECT_EQ(proof.error(), gamut.error());
}

TEST(DeltaEGrid, SizeFollowsTheSourceChannelCountAndNodesHoldTheDifference) {
    const auto& grid = shared().grid;
    ASSERT_TRUE(grid);
    // A three-channel source gets 33 nodes per axis.
    EXPECT_EQ(grid->grid(), (std::vector<uint32_t>{33, 33, 33}));
    EXPECT_EQ(grid->output_channels(), 1u);
    // Nodes sit at index / 32; the value there is delta_e itself.
    const struct { uint32_t i, j, k; } nodes[] = {{0, 0, 0}, {32, 32, 32}, {0, 32, 0}, {5, 17, 29}};
    for (const auto& n : nodes) {
        const float x[3] = {n.i / 32.0f, n.j / 32.0f, n.k / 32.0f};
        const float expected = delta_e(shared().pipelines.reference, shared().pipelines.round_trip, x);
        // The last axis varies fastest. Node (5, 17, 29) sits at (5 * 33 + 17) * 33 + 29 = 6035,
        // and exact equality shows nodes store delta_e without interpolation.
        EXPECT_EQ(grid->samples()[(n.i * 33 + n.j) * 33 + n.k], expected);
    }

    auto gray = gamut_pipelines(builtin_profile(BuiltinProfile::GrayGamma22), coated());
    ASSERT_TRUE(gray) << gray.error().diagnostic();
    const auto gray_grid = delta_e_grid(*gray);
    ASSERT_TRUE(gray_grid);
    // A one-channel source gets a single axis of 256 nodes instead of 33 cubed.
    EXPECT_EQ(gray_grid->grid(), (std::vector<uint32_t>{256}));
}

TEST(DeltaE, IsTheCie76DistanceOfTheDecodedLab) {
    // Pure green lies far outside a coated CMYK gamut; white and mid grey inside.
    const auto& p = shared().pipelines;
    const float green[3] = {0, 1, 0}, white[3] = {1, 1, 1}, grey[3] = {0.5f, 0.5f, 0.5f};
    EXPECT_GT(delta_e(p.reference, p.round_trip, green), 10.0f);
    EXPECT_LT(delta_e(p.reference, p.round_trip, white), 1.0f);
    EXPECT_LT(delta_e(p.reference, p.round_trip, grey), 2.0f);
}

// Together the cases show three rules. Pixels with alpha below 16 are not considered. Pixels too
// dark to flag are counted but never flagged. Only a difference above the threshold flags a pixel,
// so an infinite threshold flags nothing.
TEST(GamutCheck, UniformImages) {
    const Pixel green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Pixel pixel;
        bool with_alpha;
        float threshold;
        uint64_t considered, out;  // over four pixels
    } cases[] = {
        {"green", green, false, 4.0f, 4, 4},
        {"green, alpha 16 counts", {0, 255, 0, 16}, true, 4.0f, 4, 4},
        {"green, alpha 15 skipped", {0, 255, 0, 15}, true, 4.0f, 0, 0},
        {"green, fully transparent", {0, 255, 0, 0}, true, 4.0f, 0, 0},
        {"green, huge threshold", green, false, 1000.0f, 4, 0},
        {"green, infinite threshold", green, false, inf, 4, 0},
        {"black", black, false, 0.0f, 4, 0},
        {"blue is too dark to flag", blue, false, 0.0f, 4, 0},
        {"white", white, false, 4.0f, 4, 0},
        // Luma of (0, 42, 0) is 0.1178: counted, never flagged.
        {"dark green below the luma limit", {0, 42, 0, 255}, false, 0.0f, 4, 0},
    };
    for (const auto& c : cases) {
        const Checked r = check(std::vector<Pixel>(4, c.pixel), c.with_alpha, c.threshold);
        EXPECT_EQ(r.count.considered, c.considered) << c.name;
        EXPECT_EQ(r.count.out, c.out) << c.name;
        for (std::size_t i = 0; i < 4; ++i) {
            // Uniform input means out is either 0 or 4. Flagged pixels get 255, 0, 200, 255 in the
            // mask, and unflagged entries stay zero.
            const std::vector<uint8_t> expected =
                i < c.out ? std::vector<uint8_t>{255, 0, 200, 255} : std::vector<uint8_t>{0, 0, 0, 0};
            EXPECT_EQ(std::vector<uint8_t>(r.mask.begin() + 4 * i, r.mask.begin() + 4 * i + 4), expected) << c.name;
        }
    }
}

TEST(GamutCheck, MaskMarksExactlyTheFlaggedPixels) {
    const std::vector<Pixel> pixels = {
        {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 3}, {255, 255, 255, 255}, {0, 255, 0, 200},
    };
    // Opaque green is flagged, blue is too dark, green at alpha 3 is skipped, white is inside and
    // green at alpha 200 is flagged. That gives 2 of 4 considered pixels, or 50 percent, with mask
    // entries at pixels 0 and 4.
    const Checked r = check(pixels, true, 4.0f);
    EXPECT_EQ(r.count.considered, 4u);
    EXPECT_EQ(r.count.out, 2u);
    EXPECT_DOUBLE_EQ(r.count.percent(), 50.0);
    const std::vector<uint8_t> expected = {255, 0, 200, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 200, 255};
    EXPECT_EQ(r.mask, expected);
}

TEST(GamutCheck, ThresholdIsStrict) {
    // (128, 200, 60) sits between grid nodes, so this is the interpolated value.
    const Pixel p{128, 200, 60, 255};
    const float d = grid_difference(p.r, p.g, p.b);
    ASSERT_GT(d, 0.0f);
    EXPECT_EQ(check({p}, false, d).count.out, 0u);
    // A threshold equal to d does not flag the pixel, while the next float toward zero does, so
    // the comparison is strictly greater than.
    EXPECT_EQ(check({p}, false, std::nextafter(d, 0.0f)).count.out, 1u);
    // At threshold 0 every bright pixel that does not survive the round trip exactly is flagged.
    EXPECT_EQ(check({p}, false, 0.0f).count.out, 1u);
}

TEST(GamutCheck, PixelDifferenceIsTheGridInterpolatedAtTheBytes) {
    // Every byte value on every axis, including the grid's last cell.
    std::mt19937 random(1);
    // A fixed seed gives the same draws on every run. Brace initialisation evaluates left to
    // right, so the draw order inside each pixel is fixed too.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 2000; ++n) {
        // The first 256 pixels sweep red up and green down through every byte value, and the rest
        // draw all three channels.
        const Pixel p{uint8_t(n < 256 ? n : byte(random)), uint8_t(n < 256 ? 255 - n : byte(random)),
                      uint8_t(byte(random)), 255};
        // Mirrors the darkness cutoff that the uniform cases imply: Rec. 709 luma below 0.12 is
        // never flagged, so such pixels are left out.
        if (0.2126f * p.r / 255.0f + 0.7152f * p.g / 255.0f + 0.0722f * p.b / 255.0f < 0.12f) continue;
        const float d = grid_difference(p.r, p.g, p.b);
        ASSERT_EQ(check({p}, false, d).count.out, 0u) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        // With d at zero no smaller non-negative threshold exists, so only the strict side is
        // checked.
        if (d > 0.0f) {
            ASSERT_EQ(check({p}, false, std::nextafter(d, 0.0f)).count.out, 1u)
                << int(p.r) << "," << int(p.g) << "," << int(p.b);
        }
    }
}

TEST(GamutCheck, WithoutAGridEvaluatesBothPipelinesPerPixel) {
    const std::vector<Pixel> pixels = {{0, 255, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}};
    const Checked direct = check(pixels, false, 4.0f, /*use_grid=*/false);
    const Checked gridded = check(pixels, false, 4.0f);
    // Green is flagged, white is inside and blue is too dark, so direct evaluation flags one pixel
    // and the grid gives the same mask.
    EXPECT_EQ(direct.count.out, 1u);
    EXPECT_EQ(direct.mask, gridded.mask);
}

TEST(GamutCount, PercentOfConsideredPixels) {
    // The test of the mask above fixes the field order: the first value is the flagged count, the
    // second is the considered count. So {1, 4} gives 25, and zero considered gives 0.
    EXPECT_EQ((GamutCount{0, 0}).percent(), 0.0);
    EXPECT_EQ((GamutCount{1, 4}).percent(), 25.0);
    EXPECT_EQ((GamutCount{7, 7}).percent(), 100.0);
    EXPECT_DOUBLE_EQ((GamutCount{1, 3}).percent(), 100.0 / 3.0);
}

TEST(SoftProof, PrintsWhiteAsWhiteAndDullsWhatThePressCannotReach) {
    auto pipeline = soft_proof_pipeline(srgb(), coated(), RenderingIntent::RelativeColorimetric);
    ASSERT_TRUE(pipeline) << pipeline.error().diagnostic();
    EXPECT_EQ(pipeline->input_channels, 3u);
    EXPECT_EQ(pipeline->output_channels(), 3u);
    const Transform t = compile_transform(std::move(pipeline).value());
    const std::vector<uint8_t> source = {255, 255, 255, 0, 255, 0, 0, 0, 0};
    // Filled with 7 so that any output byte apply_rgb8 leaves unwritten shows up in the checks.
    std::vector<uint8_t> proof(9, 7);
    apply_rgb8(t, source, proof, 3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(proof[c], 255, 1) << c;
    // Green comes back visibly less saturated than the source.
    EXPECT_TRUE(proof[3] > 20 || proof[4] < 235 || proof[5] > 20)
        << int(proof[3]) << "," << int(proof[4]) << "," << int(proof[5]);
    // With black point compensation on both halves black stays black.
    for (int c = 6; c < 9; ++c) EXPECT_LE(proof[c], 10) << c;  // without it: about 30
}

}  // namespace
}  // namespace cms
