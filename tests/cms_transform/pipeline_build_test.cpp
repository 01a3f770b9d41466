// Building pipelines from profiles: halves, connections per intent, errors.

#include <gtest/gtest.h>

#include <cmath>

#include "cms/pipeline.h"
#include "test_profiles.h"

namespace cms {
namespace {

using testing::kinds_text;

// Stage kinds of the profile's BToA tag at index `tag`, as text. The tag is dereferenced
// unchecked, so it must exist. The result is the expected tail of any pipeline that ends in that
// profile.
std::string b2a_kinds(const Profile& p, int tag) { return kinds_text(p.b_to_a[std::size_t(tag)]->stages); }

// Each case lists the whole expected stage chain. The RGB half is Curves then Matrix into XYZ. A
// Lab-PCS destination adds XyzToLab and an encoder chosen by the LUT type (LabEncodeV2 for lut16,
// LabEncode for lutAB) before its BToA stages. Black point compensation, where it changes
// anything, adds one Matrix between the halves. A Lab-PCS gray half uses its own Matrix instead of
// an encoder.
TEST(BuildPipeline, StageListsPerConnection) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk(LutKind::Lut16);
    const Profile cmyk_ab = testing::lut_cmyk(LutKind::LutAB);
    const Profile gray_lab = testing::gray(true), gray_xyz = testing::gray(false);
    const auto RC = RenderingIntent::RelativeColorimetric;
    // Tag 1 is the one relative colorimetric reads, as the tag-choice test below shows, so every
    // relative case ending in this CMYK profile ends in these stages.
    const std::string b2a = b2a_kinds(cmyk, 1);
    struct Case {
        const char* name;
        const Profile& src;
        const Profile& dst;
        RenderingIntent intent;
        bool bpc;
        std::string expected;
    } cases[] = {
        {"RGB to Lab-PCS lut16 CMYK", rgb, cmyk, RC, false, "Curves, Matrix, XyzToLab, LabEncodeV2, " + b2a},
        {"RGB to lutAB CMYK", rgb, cmyk_ab, RC, false, "Curves, Matrix, XyzToLab, LabEncode, " + b2a},
        {"with BPC the XYZ side needs no LabToXyz", rgb, cmyk, RC, true,
         "Curves, Matrix, Matrix, XyzToLab, LabEncodeV2, " + b2a},
        {"CMYK to RGB", cmyk, rgb, RC, false,
         kinds_text(cmyk.a_to_b[1]->stages) + ", LabDecodeV2, LabToXyz, Matrix, InverseCurves"},
        {"CMYK to RGB with BPC", cmyk, rgb, RC, true,
         kinds_text(cmyk.a_to_b[1]->stages) + ", LabDecodeV2, LabToXyz, Matrix, Matrix, InverseCurves"},
        {"RGB to RGB", rgb, rgb, RC, false, "Curves, Matrix, Matrix, InverseCurves"},
        {"RGB to RGB, equal black points", rgb, rgb, RC, true, "Curves, Matrix, Matrix, InverseCurves"},
        {"absolute with equal whites", rgb, cmyk, RenderingIntent::AbsoluteColorimetric, true,
         "Curves, Matrix, XyzToLab, LabEncodeV2, " + b2a},
        {"gray Lab PCS to RGB", gray_lab, rgb, RC, false, "Curves, Matrix, LabToXyz, Matrix, InverseCurves"},
        {"RGB to gray XYZ PCS", rgb, gray_xyz, RC, false, "Curves, Matrix, Matrix, InverseCurves"},
        {"RGB to gray Lab PCS", rgb, gray_lab, RC, false, "Curves, Matrix, XyzToLab, Matrix, InverseCurves"},
    };
    // Beyond the stage list, input_channels must match the source space and output_channels(),
    // derived from the stages, must match the destination space: 4 for CMYK, 3 for RGB.
    for (const auto& c : cases) {
        auto p = build_pipeline(c.src, c.dst, c.intent, c.bpc);
        ASSERT_TRUE(p.ok()) << c.name << ": " << p.error();
        EXPECT_EQ(kinds_text(p->stages), c.expected) << c.name;
        EXPECT_EQ(p->input_channels, channel_count(c.src.color_space)) << c.name;
        EXPECT_EQ(p->output_channels(), channel_count(c.dst.color_space)) << c.name;
    }
}

// The gray matrices are single columns or rows. Into a Lab PCS, {100, 0, 0} turns gray 0.5 into L
// 50 with a = b = 0; into XYZ it scales by the D50 white. Back from Lab, the row 0.01 turns L 50
// into 0.5; back from XYZ, the 1×3 row {0, 1, 0} picks Y. The device-to-PCS matrix is stage 1,
// after the curve; the reverse one is stage 0.
TEST(BuildPipeline, GrayHalves) {
    auto lab = device_to_pcs(testing::gray(true), RenderingIntent::Perceptual);
    ASSERT_TRUE(lab.ok());
    EXPECT_TRUE(lab->pcs_is_lab);
    EXPECT_EQ(lab->stages[1].matrix.coefficients, (std::vector<double>{100, 0, 0}));
    auto xyz = device_to_pcs(testing::gray(false), RenderingIntent::Perceptual);
    EXPECT_EQ(xyz->stages[1].matrix.coefficients, (std::vector<double>{0.9642, 1.0, 0.8249}));
    auto back_lab = pcs_to_device(testing::gray(true), RenderingIntent::Perceptual);
    EXPECT_EQ(back_lab->stages[0].matrix.coefficients, (std::vector<double>{0.01, 0, 0}));
    auto back_xyz = pcs_to_device(testing::gray(false), RenderingIntent::Perceptual);
    EXPECT_EQ(back_xyz->stages[0].matrix.coefficients, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(back_xyz->stages[0].matrix.rows, 1u);
}

// With only tag 0 present, every intent from 0 to 3 builds from it. The half is tag 0's stages
// plus one more: the decode stage that follows the AToB stages.
TEST(BuildPipeline, TagChoiceFallsBackToTagZero) {
    const Profile only0 = testing::lut_cmyk(LutKind::Lut16, 0b001);
    for (int i = 0; i < 4; ++i) {
        auto s = device_to_pcs(only0, RenderingIntent(i));
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(s->stages.size(), only0.a_to_b[0]->stages.size() + 1);
    }
    // With all three tags, absolute reads tag 1 and saturation tag 2: tell
    // them apart by giving each tag a different number of stages.
    Profile all = testing::lut_cmyk(LutKind::Lut16, 0b111);
    all.a_to_b[1]->stages.push_back(Stage::make(StageKind::Clamp));
    all.a_to_b[2]->stages.push_back(Stage::make(StageKind::Clamp));
    all.a_to_b[2]->stages.push_back(Stage::make(StageKind::Clamp));
    // base is the half length from tag 0. Absolute expects base + 1, so it reads tag 1, the same
    // tag as relative.
    const std::size_t base = all.a_to_b[0]->stages.size() + 1;
    const std::pair<RenderingIntent, std::size_t> expected[] = {
        {RenderingIntent::Perceptual, base},
        {RenderingIntent::RelativeColorimetric, base + 1},
        {RenderingIntent::Saturation, base + 2},
        {RenderingIntent::AbsoluteColorimetric, base + 1},
    };
    for (auto [intent, count] : expected) EXPECT_EQ(device_to_pcs(all, intent)->stages.size(), count) << int(intent);
}

// Absolute colorimetric inserts a diagonal matrix of source white over destination white, per
// channel. Here that gives 0.9 / 0.9642, 0.95 / 1.0 and 0.7 / 0.8249 at indices 0, 4 and 8 of the
// row-major 3×3, with zero offsets.
TEST(BuildPipeline, AbsoluteColorimetricScalesWhites) {
    Profile src = testing::lut_cmyk();
    src.media_white = {0.9, 0.95, 0.7};
    Profile dst = testing::srgb_like();
    dst.profile_class = ProfileClass(ProfileClassKind::Output);
    dst.media_white = {0.9642, 1.0, 0.8249};
    auto p = build_pipeline(src, dst, RenderingIntent::AbsoluteColorimetric, true);
    ASSERT_TRUE(p.ok()) << p.error();
    // Lab source side, XYZ destination: LabToXyz, the scaling, no XyzToLab.
    const std::size_t at = src.a_to_b[1]->stages.size() + 1;
    EXPECT_EQ(p->stages[at].kind, StageKind::LabToXyz);
    const StageMatrix& m = p->stages[at + 1].matrix;
    EXPECT_DOUBLE_EQ(m.coefficients[0], 0.9 / 0.9642);
    EXPECT_DOUBLE_EQ(m.coefficients[4], 0.95);
    EXPECT_DOUBLE_EQ(m.coefficients[8], 0.7 / 0.8249);
    EXPECT_EQ(m.offsets, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(p->stages[at + 2].kind, StageKind::Matrix);  // the RGB inverse colorants

    // A version 2 display profile counts as D50 whatever its wtpt says.
    Profile d65 = testing::srgb_like();
    d65.media_white = {0.9505, 1.0, 1.089};
    // Version 2 with a D65 white gives no scaling Matrix, because that white is taken as D50 on
    // both sides.
    auto same = build_pipeline(d65, testing::srgb_like(), RenderingIntent::AbsoluteColorimetric, false);
    EXPECT_EQ(kinds_text(same->stages), "Curves, Matrix, Matrix, InverseCurves");
    // The same white on version 4 is read as stated, so D65 over D50 adds one Matrix between the
    // two halves.
    d65.version_major = 4;
    auto scaled = build_pipeline(d65, testing::srgb_like(), RenderingIntent::AbsoluteColorimetric, false);
    EXPECT_EQ(kinds_text(scaled->stages), "Curves, Matrix, Matrix, Matrix, InverseCurves");
}

// The destination black Y must be clearly above zero for this check to mean anything. The
// sRGB-like source black is 0, as DetectBlackPoint shows for matrix/TRC profiles. The compensation
// matrix is stage 2, after Curves and Matrix. With yd = 0.05, the scale is s = 0.95 and each
// offset is 0.05 × white, so Y = 0 maps to 0.05, and white w maps to 0.95w + 0.05w = w.
TEST(BuildPipeline, BlackPointCompensationMapsSourceBlackToDestinationBlack) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk();
    auto yd = detect_black_point(cmyk, RenderingIntent::RelativeColorimetric);
    ASSERT_TRUE(yd.ok());
    ASSERT_GT(*yd, 0.001);
    auto p = build_pipeline(rgb, cmyk, RenderingIntent::RelativeColorimetric, true);
    ASSERT_TRUE(p.ok());
    const StageMatrix& m = p->stages[2].matrix;
    const double s = (1 - *yd) / (1 - 0.0);
    for (int i = 0; i < 3; ++i) {
        const double w = kD50[std::size_t(i)];
        // Indices 0, 4 and 8 are the diagonal of the row-major 3×3.
        EXPECT_NEAR(m.coefficients[std::size_t(i) * 4], s, 1e-12);
        EXPECT_NEAR(m.offsets[std::size_t(i)], (1 - s) * w, 1e-12);
        // Source black (Y = 0) lands on the destination black, white stays.
        EXPECT_NEAR(m.offsets[std::size_t(i)], *yd * w, 1e-12);
        EXPECT_NEAR(m.coefficients[std::size_t(i) * 4] * w + m.offsets[std::size_t(i)], w, 1e-12);
    }
}

// Every table case runs with black point compensation on and must fail with the exact error, both
// kind and message. A device link or abstract profile is refused on either side, and when both
// sides are bad the source's error is reported. A missing tag error names the direction: AToB for
// a source, BToA for a destination.
TEST(BuildPipeline, Errors) {
    const Profile rgb = testing::srgb_like();
    Profile link = testing::lut_cmyk();
    link.profile_class = ProfileClass(ProfileClassKind::DeviceLink);
    Profile abstract_rgb = rgb;
    abstract_rgb.profile_class = ProfileClass(ProfileClassKind::Abstract);
    Profile cmyk_no_a2b = testing::lut_cmyk();
    cmyk_no_a2b.a_to_b = {};
    Profile cmyk_no_b2a = testing::lut_cmyk();
    cmyk_no_b2a.b_to_a = {};
    Profile rgb_no_trc = rgb;
    rgb_no_trc.rgb_trc.reset();
    Profile singular = rgb;
    // Rows 1 and 2 are equal, so this colorant matrix has no inverse, and the RGB destination half
    // needs that inverse.
    singular.colorants = Matrix3{1, 1, 1, 1, 1, 1, 0.1, 0.2, 0.3};
    Profile gray_no_trc = testing::gray(true);
    gray_no_trc.gray_trc.reset();
    Profile zero_white = rgb;
    // Version 4 keeps the zero white from being replaced by D50 under the version 2 display rule.
    zero_white.version_major = 4;
    zero_white.media_white = {0, 0, 0};
    Profile nan_white = testing::lut_cmyk();
    nan_white.media_white = {NAN, 1, 1};
    Profile hsv = rgb;
    hsv.color_space = ColorSpace(ColorSpaceKind::Hsv);
    const auto RC = RenderingIntent::RelativeColorimetric;
    struct Case {
        const char* name;
        const Profile& src;
        const Profile& dst;
        RenderingIntent intent;
        CmsError expected;
    } cases[] = {
        {"device link source", link, rgb, RC,
         CmsError::unsupported("DeviceLink profiles cannot be used as a source or destination")},
        {"source checked first", abstract_rgb, link, RC,
         CmsError::unsupported("Abstract profiles cannot be used as a source or destination")},
        {"device link destination", rgb, link, RC,
         CmsError::unsupported("DeviceLink profiles cannot be used as a source or destination")},
        {"CMYK without AToB", cmyk_no_a2b, rgb, RC, CmsError::unsupported("Cmyk profile without AToB tags")},
        {"CMYK without BToA", rgb, cmyk_no_b2a, RC, CmsError::unsupported("Cmyk profile without BToA tags")},
        {"HSV source", hsv, rgb, RC, CmsError::unsupported("Hsv profile without AToB tags")},
        {"RGB source without TRC", rgb_no_trc, rgb, RC,
         CmsError::unsupported("RGB profile without matrix/TRC or AToB tags")},
        {"RGB destination without TRC", rgb, rgb_no_trc, RC,
         CmsError::unsupported("RGB profile without matrix/TRC or BToA tags")},
        {"singular colorants", rgb, singular, RC, CmsError::invalid("singular colorant matrix")},
        {"gray without kTRC", gray_no_trc, rgb, RC, CmsError::unsupported("gray profile without kTRC")},
        {"zero white", zero_white, testing::lut_cmyk(), RenderingIntent::AbsoluteColorimetric,
         CmsError::invalid("absolute colorimetric needs a positive media white point (source [0.0, 0.0, 0.0], "
                           "destination [0.9642, 1.0, 0.8249])")},
    };
    for (const auto& c : cases) {
        auto p = build_pipeline(c.src, c.dst, c.intent, true);
        ASSERT_FALSE(p.ok()) << c.name;
        EXPECT_EQ(p.error(), c.expected) << c.name << ": " << p.error();
    }
    // For a NaN white only the error kind is checked, not the message text.
    auto nan = build_pipeline(rgb, nan_white, RenderingIntent::AbsoluteColorimetric, false);
    ASSERT_FALSE(nan.ok());
    EXPECT_EQ(nan.error().kind(), CmsError::Kind::Invalid);
}

// A bare version 4 abstract Lab profile with no tags still connects. Its half is one LabDecode
// stage, the version 4 decoder rather than LabDecodeV2, followed by LabToXyz into the RGB half.
TEST(BuildPipeline, LabLikeLinkProfilesConnect) {
    Profile abstract_lab;
    abstract_lab.version_major = 4;
    abstract_lab.profile_class = ProfileClass(ProfileClassKind::Abstract);
    abstract_lab.color_space = ColorSpace(ColorSpaceKind::Lab);
    abstract_lab.pcs_is_lab = true;
    auto p = build_pipeline(abstract_lab, testing::srgb_like(), RenderingIntent::Perceptual, false);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(kinds_text(p->stages), "LabDecode, LabToXyz, Matrix, InverseCurves");
}

// Each case fixes the detected black Y within a tolerance. The v4 LUT under perceptual and
// saturation returns one fixed reference value exactly. Lab space returns 0. Matrix/TRC and gray
// profiles return the Y of device zero. A CMYK profile without BToA uses all inks at full. The v4
// LUT under relative colorimetric evaluates the profile and lands within 2e-3 of that ink value.
TEST(DetectBlackPoint, PerProfileKind) {
    Profile v4 = testing::lut_cmyk(LutKind::LutAB, 0b111, 4);
    Profile lab;
    lab.color_space = ColorSpace(ColorSpaceKind::Lab);
    Profile cmyk_no_b2a = testing::lut_cmyk();
    cmyk_no_b2a.b_to_a = {};
    // Ink model: all inks at 1 give L = 100 × (0.96 − 0.6 − 0.3) = 6, on
    // the linear part of the L* curve.
    const double y_full_ink = 6.0 / 903.2962962962963;
    const struct Case {
        const char* name;
        const Profile& profile;
        RenderingIntent intent;
        double expected;
        double tolerance;
    } cases[] = {
        {"v4 LUT perceptual: reference black", v4, RenderingIntent::Perceptual, 0.0034731, 0},
        {"v4 LUT saturation: reference black", v4, RenderingIntent::Saturation, 0.0034731, 0},
        {"Lab space", lab, RenderingIntent::RelativeColorimetric, 0, 0},
        {"matrix/TRC RGB: device zero", testing::srgb_like(), RenderingIntent::Perceptual, 0, 1e-9},
        {"gray gamma: device zero", testing::gray(true), RenderingIntent::Perceptual, 0, 1e-9},
        {"CMYK without BToA: all inks", cmyk_no_b2a, RenderingIntent::Perceptual, y_full_ink, 1e-4},
        {"v4 LUT relative: evaluated", v4, RenderingIntent::RelativeColorimetric, y_full_ink, 2e-3},
    };
    for (const auto& c : cases) {
        auto y = detect_black_point(c.profile, c.intent);
        ASSERT_TRUE(y.ok()) << c.name << ": " << y.error();
        EXPECT_NEAR(*y, c.expected, c.tolerance) << c.name;
    }
    // Each TRC table maps device 0 to 0.9, so device black is far from dark. The expected result
    // is capped at 0.5.
    Profile lifted = testing::srgb_like();
    lifted.rgb_trc =
        std::array<Curve, 3>{Curve::from_table({0.9f, 1}), Curve::from_table({0.9f, 1}), Curve::from_table({0.9f, 1})};
    EXPECT_DOUBLE_EQ(*detect_black_point(lifted, RenderingIntent::Perceptual), 0.5);  // clamped
}

}  // namespace
}  // namespace cms
