// Our sRGB → CMYK conversions against LittleCMS, used only as an
// independent black-box reference.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>

#include "cms/transform.h"
#include "test_profiles.h"

namespace cms {
namespace {

constexpr const char* kSrgbPath = "/usr/share/color/icc/ghostscript/srgb.icc";

std::vector<uint8_t> grid_17() {
    std::vector<uint8_t> src;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                src.insert(src.end(), {uint8_t(r * 255 / 16), uint8_t(g * 255 / 16), uint8_t(b * 255 / 16)});
    return src;
}

struct LittleCms {
    cmsHPROFILE in = cmsOpenProfileFromFile(kSrgbPath, "r");
    cmsHPROFILE out = cmsOpenProfileFromFile(testing::kDefaultCmykPath, "r");
    ~LittleCms() {
        if (in) cmsCloseProfile(in);
        if (out) cmsCloseProfile(out);
    }
    std::vector<uint8_t> convert(const std::vector<uint8_t>& src, cmsUInt32Number flags) const {
        std::vector<uint8_t> dst;
        cmsHTRANSFORM xf = cmsCreateTransform(in, TYPE_RGB_8, out, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC, flags);
        if (xf) {
            dst.resize(src.size() / 3 * 4);
            cmsDoTransform(xf, src.data(), dst.data(), cmsUInt32Number(src.size() / 3));
            cmsDeleteTransform(xf);
        }
        return dst;
    }
};

TEST(LittleCmsOracle, RelativeSrgbToDefaultCmyk) {
    const auto srgb = testing::load_profile(kSrgbPath);
    const auto cmyk = testing::load_profile(testing::kDefaultCmykPath);
    if (!srgb || !cmyk) GTEST_SKIP() << "ghostscript profiles not installed";
    const LittleCms lcms;
    ASSERT_TRUE(lcms.in && lcms.out);
    const auto src = grid_17();

    for (bool bpc : {false, true}) {
        const auto expected = lcms.convert(src, bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
        ASSERT_FALSE(expected.empty());
        auto pipeline = build_pipeline(*srgb, *cmyk, RenderingIntent::RelativeColorimetric, bpc);
        ASSERT_TRUE(pipeline.ok()) << pipeline.error();
        const Transform t = compile_transform(std::move(pipeline).value());
        std::vector<uint8_t> ours(expected.size());
        apply_rgb8(t, src, ours, 4);

        int worst = 0;
        std::size_t worst_at = 0;
        double sum = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int d = std::abs(int(ours[i]) - int(expected[i]));
            sum += d;
            if (d > worst) worst = d, worst_at = i;
        }
        const double mean = sum / double(ours.size());
        std::printf("sRGB -> default_cmyk.icc, relative%s, 17^3 grid: largest channel difference %d "
                    "(pixel %zu channel %zu), mean %.4f\n",
                    bpc ? " with BPC" : "", worst, worst_at / 4, worst_at % 4, mean);
        // The largest gaps (7–8 levels, dark saturated blues) come from the
        // Lab-input BToA table: we interpolate it tetrahedrally, LittleCMS
        // trilinearly. Evaluated trilinearly our pipeline lands within 4
        // levels of LittleCMS's, its 8-bit path within 4 of its own float path.
        EXPECT_LE(worst, 8) << bpc;
        EXPECT_LE(mean, 0.25) << bpc;
    }

    // The relative-intent black point of this LUT profile, found the same
    // way by both: the darkest colour the BToA table makes, read back.
    cmsCIEXYZ black;
    ASSERT_TRUE(cmsDetectBlackPoint(&black, lcms.out, INTENT_RELATIVE_COLORIMETRIC, 0));
    auto y = detect_black_point(*cmyk, RenderingIntent::RelativeColorimetric);
    ASSERT_TRUE(y.ok());
    EXPECT_NEAR(*y, black.Y, 1e-4);
}

}  // namespace
}  // namespace cms
