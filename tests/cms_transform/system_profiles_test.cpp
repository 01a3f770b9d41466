// Pipelines from sRGB into every installed RGB, CMYK and gray profile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cms/transform.h"
#include "test_profiles.h"

namespace cms {
namespace {

namespace fs = std::filesystem;

// Returns every regular file under the ICC directory, searched recursively, whose extension is
// .icc or .icm in any case. It returns an empty list when the directory is missing. Sorting makes
// the order independent of directory iteration.
std::vector<std::string> installed_profiles() {
    std::vector<std::string> paths;
    const fs::path root = "/usr/share/color/icc";
    if (!fs::exists(root)) return paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        // tolower gets the byte as unsigned char, since a negative char value is undefined for it.
        for (auto& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == ".icc" || ext == ".icm") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool is_device_space(const Profile& p) {
    const auto k = p.color_space.kind;
    return k == ColorSpaceKind::Rgb || k == ColorSpaceKind::Cmyk || k == ColorSpaceKind::Gray;
}

TEST(SystemProfiles, SrgbIntoEveryDeviceProfile) {
    const auto srgb = testing::system_srgb();
    if (!srgb) GTEST_SKIP() << "no sRGB profile installed";
    // A gradient plus the primaries, black and white.
    std::vector<uint8_t> src;
    // i runs 0, 15, …, 255: 18 gradient pixels, then 5 more, 23 in all.
    for (int i = 0; i < 256; i += 15) src.insert(src.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    src.insert(src.end(), {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    const std::size_t pixels = src.size() / 3;

    int built = 0;
    for (const auto& path : installed_profiles()) {
        const auto dst = testing::load_profile(path);
        if (!dst || !is_device_space(*dst)) continue;
        // Each loaded device profile is tried with all four intents, with and without black point
        // compensation. Builds that fail are skipped and not counted.
        for (int intent = 0; intent < 4; ++intent) {
            for (bool bpc : {false, true}) {
                auto pipeline = build_pipeline(*srgb, *dst, RenderingIntent(intent), bpc);
                if (!pipeline) continue;  // e.g. a display profile without BToA
                ++built;
                const uint32_t outs = pipeline->output_channels();
                // The pipeline's output width must be the destination space's channel count.
                ASSERT_EQ(outs, channel_count(dst->color_space)) << path;
                float out[kMaxPipelineChannels];
                const float white[3] = {1, 1, 1};
                eval_pipeline(*pipeline, white, out);
                for (uint32_t k = 0; k < outs; ++k) EXPECT_TRUE(std::isfinite(out[k])) << path;
                Transform t = compile_transform(std::move(pipeline).value());
                preserve_white(t, srgb->color_space, dst->color_space);
                // Stride 4 into bytes filled with 0x5A: with fewer than four outputs, the first
                // pixel's fourth byte must still be 0x5A.
                std::vector<uint8_t> bytes(pixels * 4, 0x5A);
                apply_rgb8(t, src, bytes, 4);
                if (outs < 4) {
                    EXPECT_EQ(bytes[3], 0x5A) << path;
                }
            }
        }
        // With white preserved, sRGB white prints without ink. (RGB targets
        // such as log or extended-range encodings place white lower.)
        if (dst->color_space.kind != ColorSpaceKind::Cmyk) continue;
        // Relative colorimetric without compensation. The output for sRGB white must equal
        // device_white scaled to bytes, which is all zeros for CMYK.
        auto rel = build_pipeline(*srgb, *dst, RenderingIntent::RelativeColorimetric, false);
        if (!rel) continue;
        Transform t = compile_transform(std::move(rel).value());
        preserve_white(t, srgb->color_space, dst->color_space);
        const uint8_t white[3] = {255, 255, 255};
        uint8_t out[4] = {};
        apply_rgb8(t, white, out, 4);
        const auto expected = device_white(dst->color_space);
        for (std::size_t k = 0; k < expected->size(); ++k)
            EXPECT_EQ(out[k], (*expected)[k] * 255) << path << " channel " << k;
    }
    // Requires more than 40 successful builds over all profiles, intents and flags.
    EXPECT_GT(built, 40);
}

// 0 to 255 in steps of 17 gives 16 values per channel, 4096 pixels. Each output byte may differ
// from its input by at most 1.
TEST(SystemProfiles, SrgbToItselfIsNearlyTheIdentity) {
    const auto srgb = testing::system_srgb();
    if (!srgb) GTEST_SKIP() << "no sRGB profile installed";
    auto p = build_pipeline(*srgb, *srgb, RenderingIntent::RelativeColorimetric, false);
    ASSERT_TRUE(p.ok()) << p.error();
    const Transform t = compile_transform(std::move(p).value());
    std::vector<uint8_t> src;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) src.insert(src.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    std::vector<uint8_t> dst(src.size());
    apply_rgb8(t, src, dst, 3);
    for (std::size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(dst[i], src[i], 1) << i;
}

}  // namespace
}  // namespace cms
