// Pixel conversion: bytes, strides, the parallel split, white preservation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "cms/pixel_chunks.h"
#include "cms/transform.h"
#include "test_profiles.h"

namespace cms {
namespace {

// 3 × count random bytes from a fixed seed, so each run sees the same pixels.
std::vector<uint8_t> random_pixels(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count * 3);
    for (auto& b : bytes) b = uint8_t(rng());
    return bytes;
}

// The expected byte for a float. NaN and anything ≤ 0 give 0; the negated comparison is what
// catches NaN. Values above 1 give 255, and the rest round half up, so 0.5 gives 128.
uint8_t to_byte(float v) {
    if (!(v > 0)) return 0;
    if (v > 1) v = 1;
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}

// One output channel that is a constant: a 1×3 matrix of zeros plus the value.
Transform constant(float value) {
    // Zero coefficients ignore all three inputs, so the single output is the offset for every
    // pixel.
    return compile_transform(Pipeline{{Stage::make_matrix(1, 3, {0, 0, 0}, {double(value)})}, 3});
}

// 0.998 × 255 + 0.5 = 254.99, which floors to 254. 1.5/255 becomes 2 and 0.4/255 becomes 0.
// Infinity saturates to 255 and NaN gives 0.
TEST(ApplyRgb8, ByteRounding) {
    const struct {
        float value;
        uint8_t expected;
    } cases[] = {{0.5f, 128},     {0.998f, 254},   {1.2f, 255}, {-0.1f, 0},      {1.0f, 255},   {0.0f, 0},
                 {1.5f / 255, 2}, {0.4f / 255, 0}, {NAN, 0},    {INFINITY, 255}, {-INFINITY, 0}};
    for (const auto& c : cases) {
        const uint8_t src[3] = {10, 20, 30};
        uint8_t dst[1] = {99};
        apply_rgb8(constant(c.value), src, dst, 1);
        EXPECT_EQ(dst[0], c.expected) << c.value;
    }
}

TEST(ApplyRgb8, IdentityPassesBytesThrough) {
    // Identity curves followed by an identity matrix must give every byte back unchanged.
    const Transform t = compile_transform(Pipeline{{Stage::make_curves(std::vector<Curve>(3, Curve::identity())),
                                                    Stage::make_matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0})},
                                                   3});
    std::vector<uint8_t> src(256 * 3);
    // Three channel patterns, offset by 7 per channel and wrapping through uint8_t.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i / 3 + (i % 3) * 7);
    std::vector<uint8_t> dst(src.size());
    apply_rgb8(t, src, dst, 3);
    EXPECT_EQ(dst, src);
}

TEST(ApplyRgb8, StrideFourWithThreeOutputsKeepsTheFourthByte) {
    // An empty pipeline copies its three inputs, so each pixel's first three bytes must equal the
    // source and the fourth must keep its prior value.
    const Transform t = compile_transform(Pipeline{{}, 3});
    const std::size_t pixels = 20000;  // also through the parallel path
    const auto src = random_pixels(pixels, 3);
    std::vector<uint8_t> dst(pixels * 4);
    for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = uint8_t(i * 31);
    const auto before = dst;
    apply_rgb8(t, src, dst, 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) ASSERT_EQ(dst[i * 4 + c], src[i * 3 + c]) << i;
        ASSERT_EQ(dst[i * 4 + 3], before[i * 4 + 3]) << i;
    }
}

TEST(ApplyRgb8, PixelCountIsTheSmallerOfBothBuffers) {
    const Transform t = compile_transform(Pipeline{{}, 3});
    // Eight bytes hold two whole pixels; the two leftover bytes are ignored. The 14-byte
    // destination has room for three strided pixels, yet only two are written. The 5-byte one has
    // room for one.
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 whole pixels
    std::vector<uint8_t> dst(4 * 3 + 2, 0xEE);
    apply_rgb8(t, src, dst, 4);
    EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    std::vector<uint8_t> short_dst(5, 0xEE);  // room for one pixel
    apply_rgb8(t, src, short_dst, 4);
    EXPECT_EQ(short_dst, (std::vector<uint8_t>{1, 2, 3, 0xEE, 0xEE}));
}

TEST(ApplyRgb8DeathTest, CallerBugsStopTheProgram) {
    // Threadsafe style runs the death-test child from the start, as gtest advises when other
    // threads may exist. Each call is a caller error that must abort with the quoted message: a
    // 4-output CMYK transform given stride 3, and a transform with four inputs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Transform cmyk = compile_transform(
        build_pipeline(testing::srgb_like(), testing::lut_cmyk(), RenderingIntent::Perceptual, false).value());
    const std::vector<uint8_t> src(30);
    std::vector<uint8_t> dst(40);
    EXPECT_DEATH(apply_rgb8(cmyk, src, dst, 3), "pixel stride smaller than the channel count");
    const Transform four_inputs = compile_transform(Pipeline{{}, 4});
    EXPECT_DEATH(apply_rgb8(four_inputs, src, dst, 4), "more than three inputs");
}

// Small images stay on the calling thread; larger ones split into chunks
// that are in order, never empty, never overlapping, never larger than
// kChunkPixels and together cover every pixel.
TEST(ApplyRgb8, ParallelChunksCoverThePixelsOnceInOrder) {
    // Sizes at the serial limit and one and two past it, around three whole chunks, and a 2516 ×
    // 3543 image.
    for (std::size_t pixels :
         {std::size_t(0), std::size_t(1), kSerialPixelLimit, kSerialPixelLimit + 1, kSerialPixelLimit + 2,
          3 * kChunkPixels, 3 * kChunkPixels + 1, std::size_t(2516) * 3543}) {
        SCOPED_TRACE(pixels);
        const std::size_t chunks = parallel_chunk_count(pixels);
        // Zero chunks means the call stays serial. That must happen exactly when the image fits
        // within kSerialPixelLimit.
        EXPECT_EQ(chunks == 0, pixels <= kSerialPixelLimit);
        std::size_t next = 0;
        for (std::size_t c = 0; c < chunks; ++c) {
            const PixelChunk chunk = pixel_chunk(pixels, c);
            ASSERT_EQ(chunk.first, next) << "chunk " << c;
            ASSERT_GT(chunk.count, 0u) << "chunk " << c;
            ASSERT_LE(chunk.count, kChunkPixels) << "chunk " << c;
            next = chunk.first + chunk.count;
        }
        // The chunks must end exactly at the last pixel, but only when any were produced.
        if (chunks > 0) {
            EXPECT_EQ(next, pixels);
        }
    }
}

// The same transform over a whole buffer and over 1000-pixel calls must give identical bytes, so
// the split may not change any result.
TEST(ApplyRgb8, ResultDoesNotDependOnTheSplit) {
    auto p = build_pipeline(testing::srgb_like(), testing::lut_cmyk(), RenderingIntent::Perceptual, true);
    const Transform t = compile_transform(std::move(p).value());
    for (std::size_t pixels : {std::size_t(16383), std::size_t(16384), std::size_t(40000)}) {
        const auto src = random_pixels(pixels, unsigned(pixels));
        std::vector<uint8_t> whole(pixels * 4);
        apply_rgb8(t, src, whole, 4);
        // The same pixels one small call at a time, all on this thread.
        std::vector<uint8_t> single(pixels * 4);
        for (std::size_t i = 0; i < pixels; i += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, pixels - i);
            apply_rgb8(t, std::span(src).subspan(i * 3, n * 3), std::span(single).subspan(i * 4, n * 4), 4);
        }
        EXPECT_EQ(whole, single) << pixels;
    }
}

// The 8-bit index path must agree byte for byte with the table's own
// interpolation, and the compiled result stay close to the exact pipeline.
TEST(ApplyRgb8, CoresAgreeWithDirectEvaluation) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk();
    const Profile gray = testing::gray(true);
    // tolerance is the largest allowed byte difference from to_byte of the exact float pipeline.
    // It is 0 for the generic Lab case.
    struct Case {
        const char* name;
        Pipeline pipeline;
        uint32_t stride;
        int tolerance;  // against exact evaluation of the pipeline
    };
    std::vector<Case> cases;
    cases.push_back(
        {"RGB to CMYK lattice", build_pipeline(rgb, cmyk, RenderingIntent::RelativeColorimetric, false).value(), 4, 3});
    cases.push_back(
        {"RGB to RGB shaper matrix", build_pipeline(rgb, rgb, RenderingIntent::Perceptual, false).value(), 3, 1});
    cases.push_back({"RGB to gray", build_pipeline(rgb, gray, RenderingIntent::Perceptual, false).value(), 1, 1});
    cases.push_back({"gray to RGB", build_pipeline(gray, rgb, RenderingIntent::Perceptual, false).value(), 3, 1});
    // A soft proof chain: RGB to CMYK, a Clamp, then CMYK back to RGB.
    Pipeline proof = build_pipeline(rgb, cmyk, RenderingIntent::RelativeColorimetric, false).value();
    proof.stages.push_back(Stage::make(StageKind::Clamp));
    const Pipeline back = build_pipeline(cmyk, rgb, RenderingIntent::RelativeColorimetric, false).value();
    proof.stages.insert(proof.stages.end(), back.stages.begin(), back.stages.end());
    cases.push_back({"soft proof lattice with output tables", proof, 3, 3});
    Pipeline lab{
        {Stage::make_curves(std::vector<Curve>(3, testing::srgb_curve())),
         Stage::make_matrix(
             3, 3, {0.4360747, 0.3850649, 0.1430804, 0.2225045, 0.7168786, 0.0606169, 0.0139322, 0.0971045, 0.7141733},
             {0, 0, 0}),
         Stage::make(StageKind::XyzToLab), Stage::make(StageKind::LabEncode)},
        3};
    cases.push_back({"RGB to encoded Lab, generic", lab, 3, 0});

    const auto src = random_pixels(3000, 11);
    for (const auto& c : cases) {
        const Transform t = compile_transform(c.pipeline);
        const uint32_t outs = t.output_channels;
        std::vector<uint8_t> dst(3000 * c.stride);
        apply_rgb8(t, src, dst, c.stride);
        int worst = 0;
        for (std::size_t i = 0; i < 3000; ++i) {
            // The exact reference takes each byte as a fraction of 255.
            const float in[3] = {src[i * 3] / 255.0f, src[i * 3 + 1] / 255.0f, src[i * 3 + 2] / 255.0f};
            float exact[kMaxPipelineChannels];
            eval_pipeline(c.pipeline, in, exact);
            for (uint32_t k = 0; k < outs; ++k)
                worst = std::max(worst, std::abs(int(dst[i * c.stride + k]) - int(to_byte(exact[k]))));
            // For a lattice core without output tables, the 8-bit path must match the table's own
            // float interpolation byte for byte, not merely within tolerance.
            if (const auto* lattice = std::get_if<LatticeCore>(&t.core); lattice && !t.has_output_tables()) {
                float interpolated[Clut::kMaxChannels];
                lattice->clut.eval(in, interpolated);
                for (uint32_t k = 0; k < outs; ++k)
                    ASSERT_EQ(dst[i * c.stride + k], to_byte(interpolated[k])) << c.name << " pixel " << i;
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

// Every core against the per-pixel definition written out plainly from the
// transform's own tables, byte for byte.
std::vector<float> reference_pixel(const Transform& t, const uint8_t* px) {
    std::vector<float> v(t.output_channels);
    if (const auto* lattice = std::get_if<LatticeCore>(&t.core)) {
        const auto& ix = t.index_tables;
        lattice->clut.eval_u8_tetrahedral(ix[0][px[0]].offset + ix[1][px[1]].offset + ix[2][px[2]].offset,
                                          ix[0][px[0]].fraction, ix[1][px[1]].fraction, ix[2][px[2]].fraction,
                                          v.data());
    } else if (const auto* sm = std::get_if<ShaperMatrixCore>(&t.core)) {
        float in[3];
        for (int k = 0; k < 3; ++k)
            in[k] = sm->curves_256.empty() ? px[k] / 255.0f : sm->curves_256[std::size_t(k)][px[k]];
        if (!sm->has_matrix) std::copy(in, in + t.output_channels, v.begin());
        for (uint32_t r = 0; r < sm->rows; ++r) {
            float sum = sm->offsets[r];
            // Each row's sum is built in float from its offset, adding one column product at a
            // time.
            for (uint32_t c = 0; c < sm->columns; ++c) sum = sum + sm->matrix[r * sm->columns + c] * in[c];
            v[r] = sum;
        }
    }
    // Output tables are indexed by the fourth root of the clamped value times 4095, with linear
    // interpolation; capping the index at 4094 keeps i + 1 inside the table. For x = 0.0625 the
    // root is 0.5 and p = 2047.5, so the result is midway between entries 2047 and 2048. For x =
    // 1, i is 4094 with fraction 1, giving entry 4095.
    if (t.has_output_tables()) {
        for (uint32_t c = 0; c < t.output_channels; ++c) {
            const float x = std::clamp(v[c], 0.0f, 1.0f);
            const float p = std::sqrt(std::sqrt(x)) * 4095.0f;
            const std::size_t i = std::min<std::size_t>(std::size_t(std::floor(p)), 4094);
            const auto& table = t.output_tables[c];
            v[c] = table[i] + (p - float(i)) * (table[i + 1] - table[i]);
        }
    }
    return v;
}

TEST(ApplyRgb8, MatchesThePerPixelDefinition) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk();
    const auto RC = RenderingIntent::RelativeColorimetric;
    Profile other_rgb = rgb;
    (*other_rgb.colorants)[1] += 0.05;
    Pipeline proof = build_pipeline(rgb, cmyk, RC, false).value();
    proof.stages.push_back(Stage::make(StageKind::Clamp));
    const Pipeline back = build_pipeline(cmyk, rgb, RC, false).value();
    proof.stages.insert(proof.stages.end(), back.stages.begin(), back.stages.end());
    // Five outputs, with output k = x[k mod 3] × (0.6 + 0.1k) − 0.05, so a zero input gives −0.05.
    const Stage five_outputs =
        Stage::make_clut(Clut::sample({3, 3, 3}, 5, [](std::span<const float> x, std::span<float> o) {
            for (int k = 0; k < 5; ++k) o[std::size_t(k)] = x[std::size_t(k % 3)] * (0.6f + 0.1f * float(k)) - 0.05f;
        }));
    const struct {
        const char* name;
        Pipeline pipeline;
    } cases[] = {
        {"lattice, 4 outputs", build_pipeline(rgb, cmyk, RC, false).value()},
        {"lattice, 3 outputs and output tables", proof},
        {"lattice, 3 outputs",
         Pipeline{{Stage::make_curves(std::vector<Curve>(3, Curve::gamma_curve(2.2))), five_outputs,
                   Stage::make_matrix(3, 5, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0})},
                  3}},
        {"lattice, 5 outputs and output tables",
         Pipeline{{five_outputs, Stage::make_inverse_curves(std::vector<Curve>(5, Curve::gamma_curve(2.2)))}, 3}},
        {"matrix and output tables",
         Pipeline{{Stage::make_matrix(3, 3, {0.9, 0.1, 0, 0.05, 0.9, 0.05, 0, 0.2, 0.8}, {0, 0, 0}),
                   Stage::make_inverse_curves(std::vector<Curve>(3, testing::srgb_curve()))},
                  3}},
        {"shaper matrix, RGB to RGB", build_pipeline(rgb, other_rgb, RenderingIntent::Perceptual, false).value()},
        {"curves and output tables, RGB to the same RGB",
         build_pipeline(rgb, rgb, RenderingIntent::Perceptual, false).value()},
        {"matrix only",
         Pipeline{{Stage::make_matrix(3, 3, {0.2, 0.7, 0.1, -0.3, 1.2, 0.1, 0.5, 0.5, 0.5}, {0.01, 0, -0.2})}, 3}},
    };
    auto src = random_pixels(5000, 5);
    src.insert(src.end(), {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128});
    const std::size_t pixels = src.size() / 3;
    for (const auto& c : cases) {
        // Every case must compile to a specialised core, never GenericCore. Each is checked at its
        // exact stride and at one byte wider, where the spare byte must stay 0x77.
        const Transform t = compile_transform(c.pipeline);
        ASSERT_FALSE(std::holds_alternative<GenericCore>(t.core)) << c.name;
        for (std::size_t stride : {std::size_t(t.output_channels), std::size_t(t.output_channels) + 1}) {
            std::vector<uint8_t> dst(pixels * stride, 0x77);
            apply_rgb8(t, src, dst, stride);
            for (std::size_t i = 0; i < pixels; ++i) {
                const auto expected = reference_pixel(t, &src[i * 3]);
                for (uint32_t k = 0; k < t.output_channels; ++k)
                    ASSERT_EQ(dst[i * stride + k], to_byte(expected[k]))
                        << c.name << " pixel " << i << " channel " << k;
                if (stride > t.output_channels) {
                    ASSERT_EQ(dst[i * stride + t.output_channels], 0x77) << c.name;
                }
            }
        }
    }
}

TEST(PreserveWhite, WhiteNodeGetsTheDestinationWhite) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk();
    // A profile whose white carries a little ink, so the change shows.
    Profile tinted = cmyk;
    // Each BToA tag gets a trailing identity matrix that adds 0.03 cyan and 0.02 magenta, so white
    // maps to some ink. All three tags exist in the default lut_cmyk.
    for (auto& tag : tinted.b_to_a) {
        std::vector<Stage>& stages = tag->stages;
        stages.push_back(
            Stage::make_matrix(4, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0.03, 0.02, 0, 0}));
    }
    Transform t = compile_transform(build_pipeline(rgb, tinted, RenderingIntent::Perceptual, true).value());
    const uint8_t white[3] = {255, 255, 255};
    uint8_t out[4];
    apply_rgb8(t, white, out, 4);
    // Before preserve_white, white still carries cyan.
    EXPECT_NE(out[0], 0);
    preserve_white(t, rgb.color_space, tinted.color_space);
    apply_rgb8(t, white, out, 4);
    // preserve_white sets the lattice's white node to the destination's device white, which is
    // four zeros for CMYK.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Neighbours of white still interpolate towards the old cell values.
    const uint8_t near_white[3] = {250, 255, 255};
    apply_rgb8(t, near_white, out, 4);
    EXPECT_GT(out[0], 0);
}

TEST(PreserveWhite, LeavesOtherTransformsAlone) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk();
    // unchanged compares the lattice table before and after preserve_white. For any other core it
    // returns true without comparing.
    const auto unchanged = [](Transform t, ColorSpace s, ColorSpace d) {
        const Transform before = t;
        preserve_white(t, s, d);
        if (const auto* a = std::get_if<LatticeCore>(&t.core))
            return a->clut == std::get<LatticeCore>(before.core).clut;
        return true;
    };
    const Transform lattice = compile_transform(build_pipeline(rgb, cmyk, RenderingIntent::Perceptual, false).value());
    const ColorSpace RGB(ColorSpaceKind::Rgb), CMYK(ColorSpaceKind::Cmyk), HSV(ColorSpaceKind::Hsv),
        LAB(ColorSpaceKind::Lab), GRAY(ColorSpaceKind::Gray);
    // RGB to CMYK is the one pairing here that alters this lattice. The others either lack a
    // device white or have a mismatched channel count: Lab's white has 3 values against 4 outputs,
    // and gray has 1 input against 3.
    EXPECT_FALSE(unchanged(lattice, RGB, CMYK));
    EXPECT_TRUE(unchanged(lattice, HSV, CMYK)) << "no device white";
    EXPECT_TRUE(unchanged(lattice, RGB, LAB)) << "output count differs from the white";
    EXPECT_TRUE(unchanged(lattice, GRAY, CMYK)) << "input count differs";

    // With output tables only RGB and gray destinations are touched, and
    // their white becomes 1 before the tables.
    Pipeline proof = build_pipeline(rgb, cmyk, RenderingIntent::Perceptual, false).value();
    const Pipeline back = build_pipeline(cmyk, rgb, RenderingIntent::Perceptual, false).value();
    proof.stages.insert(proof.stages.end(), back.stages.begin(), back.stages.end());
    Transform pt = compile_transform(proof);
    ASSERT_TRUE(pt.has_output_tables());
    EXPECT_TRUE(unchanged(pt, RGB, ColorSpace(ColorSpaceKind::Cmy)));
    EXPECT_FALSE(unchanged(pt, RGB, RGB));
    preserve_white(pt, RGB, RGB);
    const uint8_t white[3] = {255, 255, 255};
    uint8_t out[3];
    apply_rgb8(pt, white, out, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{255, 255, 255}));
}

// Lab white is encoded L 1 with a and b at the neutral 0.5. RGB and gray are all ones, and CMYK
// and CMY all zeros. XYZ and a generic 4-channel space have none.
TEST(DeviceWhite, PerSpace) {
    using V = std::optional<std::vector<float>>;
    const std::pair<ColorSpace, V> cases[] = {
        {ColorSpace(ColorSpaceKind::Lab), V{{1.0f, 0.5f, 0.5f}}},
        {ColorSpace(ColorSpaceKind::Rgb), V{{1, 1, 1}}},
        {ColorSpace(ColorSpaceKind::Gray), V{{1}}},
        {ColorSpace(ColorSpaceKind::Cmyk), V{{0, 0, 0, 0}}},
        {ColorSpace(ColorSpaceKind::Cmy), V{{0, 0, 0}}},
        {ColorSpace(ColorSpaceKind::Xyz), std::nullopt},
        {ColorSpace(ColorSpaceKind::Color, 4), std::nullopt},
    };
    for (const auto& [space, expected] : cases) EXPECT_EQ(device_white(space), expected) << to_string(space);
}

}  // namespace
}  // namespace cms
