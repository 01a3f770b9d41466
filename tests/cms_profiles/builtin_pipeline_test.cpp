// The built-in profiles inside pipelines: what the conversion commands see.

#include <gtest/gtest.h>

#include <array>

#include "cms/builtin.h"
#include "cms/pipeline.h"
#include "cms/printer_model.h"

namespace cms {
namespace {

// Reduces a stage list to its kinds, so a whole chain can be compared in one expectation.
std::vector<StageKind> kinds(const std::vector<Stage>& stages) {
    std::vector<StageKind> k;
    for (const Stage& s : stages) k.push_back(s.kind);
    return k;
}

// As a destination the Lab identity only encodes PCS Lab, followed by curves that must all be
// identity.
TEST(BuiltinPipelines, LabIdentityAsDestinationEncodesOnly) {
    const auto side =
        pcs_to_device(builtin_profile(BuiltinProfile::LabD50Identity), RenderingIntent::RelativeColorimetric);
    ASSERT_TRUE(side.ok()) << side.error();
    EXPECT_EQ(kinds(side->stages), (std::vector<StageKind>{StageKind::LabEncode, StageKind::Curves}));
    for (const Curve& c : side->stages[1].curves) EXPECT_TRUE(c.is_identity());
}

TEST(BuiltinPipelines, SrgbToCoatedCmykUsesTheLegacyLabTable) {
    const auto p = build_pipeline(builtin_profile(BuiltinProfile::Srgb), builtin_profile(BuiltinProfile::CoatedCmyk),
                                  RenderingIntent::RelativeColorimetric, false);
    ASSERT_TRUE(p.ok()) << p.error();
    // Source curves and matrix lead to XYZ, then Lab, then the version 2 Lab encoding. This feeds
    // the table's input curves, its CLUT and its output curves.
    EXPECT_EQ(kinds(p->stages),
              (std::vector<StageKind>{StageKind::Curves, StageKind::Matrix, StageKind::XyzToLab, StageKind::LabEncodeV2,
                                      StageKind::Curves, StageKind::Clut, StageKind::Curves}));
    std::array<float, 4> cmyk{};
    const std::array<float, 3> white{1, 1, 1};
    eval_pipeline(*p, white, cmyk);
    for (float v : cmyk) EXPECT_NEAR(v, 0.0f, 0.01f) << "white paper needs no ink";
    const std::array<float, 3> black{0, 0, 0};
    eval_pipeline(*p, black, cmyk);
    EXPECT_GT(cmyk[3], 0.7f);
    // The four inks, each in 0..1, may total at most 3.0, that is 300 percent, with a small float
    // margin.
    EXPECT_LE(cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3], 3.0f + 1e-3f);
}

TEST(BuiltinPipelines, CoatedCmykToLabFollowsTheModel) {
    const auto p =
        build_pipeline(builtin_profile(BuiltinProfile::CoatedCmyk), builtin_profile(BuiltinProfile::LabD50Identity),
                       RenderingIntent::RelativeColorimetric, false);
    ASSERT_TRUE(p.ok()) << p.error();
    const std::array<float, 4> inks[] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0.3f, 0.6f, 0.2f, 0.1f}};
    for (const auto& ink : inks) {
        std::array<float, 3> encoded{};
        eval_pipeline(*p, ink, encoded);
        const LabColor m = model_lab(ink[0], ink[1], ink[2], ink[3]);
        // The Lab identity's device values are v4-encoded Lab.
        EXPECT_NEAR(encoded[0] * 100.0, m.l, 0.3);
        EXPECT_NEAR(encoded[1] * 255.0 - 128.0, m.a, 0.3);
        EXPECT_NEAR(encoded[2] * 255.0 - 128.0, m.b, 0.3);
    }
}

}  // namespace
}  // namespace cms
