// Per-stage arithmetic and pipeline evaluation.

#include <gtest/gtest.h>

#include <cmath>

#include "cms/pipeline.h"

namespace cms {
namespace {

// One stage applied to three channels, compared with `expected` channel by channel within 2e-4.
struct StageCase {
    const char* name;
    StageKind kind;
    std::array<float, 3> in;
    std::array<float, 3> expected;
};

// Worked values: LabDecode maps 0.5 to a = 0.5 × 255 − 128 = −0.5, and maps 0 to −128. LabEncodeV2
// puts L 100 at 65280/65535. XyzDecode turns 0.5 into 0.5 × 65535 / 32768 ≈ 0.99998. The encoders
// clamp to 0..1, and XyzToLab treats negative components as 0.
TEST(StageEval, PcsConversionsAndEncodings) {
    const StageCase cases[] = {
        {"white Lab to D50", StageKind::LabToXyz, {100, 0, 0}, {0.9642f, 1.0f, 0.8249f}},
        {"black Lab to XYZ", StageKind::LabToXyz, {0, 0, 0}, {0, 0, 0}},
        {"D50 to white Lab", StageKind::XyzToLab, {0.9642f, 1.0f, 0.8249f}, {100, 0, 0}},
        {"negative X treated as 0", StageKind::XyzToLab, {-0.1f, 0, 0}, {0, 0, 0}},
        {"dark linear segment", StageKind::XyzToLab, {0, 0.001f, 0}, {0.9032963f, -3.89352f, 1.55741f}},
        {"Lab decode", StageKind::LabDecode, {1, 0.5f, 0}, {100, -0.5f, -128}},
        {"Lab encode clamps L 120", StageKind::LabEncode, {120, -128, 127}, {1, 0, 1}},
        {"Lab encode clamps below", StageKind::LabEncode, {-5, -200, 300}, {0, 0, 1}},
        {"legacy Lab decode 65280 is L 100",
         StageKind::LabDecodeV2,
         {65280.0f / 65535, 0.5f, 1},
         {100, -0.0019531f, 127.99609f}},
        {"legacy Lab encode", StageKind::LabEncodeV2, {100, 0, -128}, {65280.0f / 65535, 128 / 255.99609375f, 0}},
        {"XYZ decode", StageKind::XyzDecode, {0.5f, 1, 0}, {0.99998474f, 1.9999695f, 0}},
        {"XYZ encode clamps", StageKind::XyzEncode, {0.9642f, 2.5f, -0.2f}, {0.4821074f, 1, 0}},
        {"clamp", StageKind::Clamp, {-0.5f, 0.25f, 1.5f}, {0, 0.25f, 1}},
    };
    for (const auto& c : cases) {
        // The buffer has the full pipeline width because a stage may write more channels than it
        // reads. eval_stage returns the output channel count, which is 3 for every kind here.
        float v[kMaxPipelineChannels] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(eval_stage(Stage::make(c.kind), v, 3), 3u) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.expected[std::size_t(i)], 2e-4) << c.name << " channel " << i;
    }
}

// Each pair runs forward, then back, and must return to the input within 1e-4.
TEST(StageEval, InversePairsRoundTrip) {
    const std::pair<StageKind, StageKind> pairs[] = {
        {StageKind::LabToXyz, StageKind::XyzToLab},
        {StageKind::LabDecode, StageKind::LabEncode},
        {StageKind::LabDecodeV2, StageKind::LabEncodeV2},
        {StageKind::XyzDecode, StageKind::XyzEncode},
    };
    for (auto [first, second] : pairs) {
        // Inputs valid for both ends: encoded values for decoders, Lab for LabToXyz.
        const float in[3] = {first == StageKind::LabToXyz ? 53.0f : 0.53f, first == StageKind::LabToXyz ? 20.0f : 0.6f,
                             first == StageKind::LabToXyz ? -30.0f : 0.3f};
        float v[kMaxPipelineChannels] = {in[0], in[1], in[2]};
        eval_stage(Stage::make(first), v, 3);
        eval_stage(Stage::make(second), v, 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], in[i], 1e-4) << int(first);
    }
}

// With 3 rows and 1 column, eval_stage reads one channel and returns 3. v[1] and v[2] start at 7
// and must be overwritten with 0.
TEST(StageEval, MatrixComputesInDoubleAndSetsChannelCount) {
    // Gray to Lab: one input, three rows.
    float v[kMaxPipelineChannels] = {0.25f, 7, 7};
    EXPECT_EQ(eval_stage(Stage::make_matrix(3, 1, {100, 0, 0}, {0, 0, 0}), v, 1), 3u);
    EXPECT_FLOAT_EQ(v[0], 25);
    EXPECT_FLOAT_EQ(v[1], 0);
    EXPECT_FLOAT_EQ(v[2], 0);

    // The small term survives because the sum is formed in double.
    float w[kMaxPipelineChannels] = {1, 1};
    // 1e8 × 1 + 1 × 1 − 1e8 is 1 in double. In float, 1e8 + 1 rounds back to 1e8 and the result
    // would be 0.
    eval_stage(Stage::make_matrix(1, 2, {1e8, 1}, {-1e8}), w, 2);
    EXPECT_FLOAT_EQ(w[0], 1);
}

// Two curves on three channels: 0.5² = 0.25 and 0.5³ = 0.125, while the third channel stays at
// 0.5. The inverse of gamma 2 takes 0.25 back to 0.5.
TEST(StageEval, CurvesTouchOnlyTheirChannels) {
    float v[kMaxPipelineChannels] = {0.5f, 0.5f, 0.5f};
    eval_stage(Stage::make_curves({Curve::gamma_curve(2), Curve::gamma_curve(3)}), v, 3);
    EXPECT_FLOAT_EQ(v[0], 0.25f);
    EXPECT_FLOAT_EQ(v[1], 0.125f);
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    eval_stage(Stage::make_inverse_curves({Curve::gamma_curve(2)}), v, 3);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
}

// With no stages, eval_pipeline copies input_channels values and leaves the rest of `out` alone.
// Next, the matrix turns 0.4 into (40, 0, 0). The 2×2×2 table, sampled as the identity with a
// constant fourth output of 1, then gives 1, 0 and 1.
TEST(PipelineEval, FollowsChannelCountsThroughStages) {
    Pipeline p{{}, 1};
    float out[kMaxPipelineChannels] = {-1, -1, -1, -1};
    const float in[1] = {0.4f};
    eval_pipeline(p, in, out);  // no stages: a copy
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_EQ(out[1], -1);

    p.stages.push_back(Stage::make_matrix(3, 1, {100, 0, 0}, {0, 0, 0}));  // 1 → 3
    p.stages.push_back(Stage::make_clut(Clut::sample({2, 2, 2}, 4, [](std::span<const float> x, std::span<float> o) {
        o[0] = x[0], o[1] = x[1], o[2] = x[2], o[3] = 1;
    })));  // 3 → 4
    EXPECT_EQ(p.output_channels(), 4u);
    eval_pipeline(p, in, out);
    EXPECT_FLOAT_EQ(out[0], 1);  // 40 clamped by the table
    EXPECT_FLOAT_EQ(out[1], 0);
    EXPECT_FLOAT_EQ(out[3], 1);
}

// LabEncode followed by a 5×5×5 identity table. NaN, infinities and huge values must not read
// outside the lattice, and must yield either NaN or a value in 0..1.
TEST(PipelineEval, NonFiniteInputsNeverEscapeTheTableBounds) {
    Pipeline p{{Stage::make(StageKind::LabEncode),
                Stage::make_clut(Clut::sample(
                    {5, 5, 5}, 3,
                    [](std::span<const float> x, std::span<float> o) { std::copy(x.begin(), x.end(), o.begin()); }))},
               3};
    const float inputs[][3] = {{NAN, 0, 0}, {INFINITY, -INFINITY, NAN}, {1e30f, -1e30f, 0}};
    for (const auto& in : inputs) {
        float out[3];
        eval_pipeline(p, in, out);  // must not read outside the lattice
        EXPECT_TRUE(std::isnan(out[0]) || (out[0] >= 0 && out[0] <= 1));
    }
}

}  // namespace
}  // namespace cms
