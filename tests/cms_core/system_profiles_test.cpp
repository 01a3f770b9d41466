// Profiles that nobody here wrote: every ICC profile the system carries
// under /usr/share/color/icc must parse without a crash, and what parses
// must hold sensible fields and evaluate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "cms/profile.h"

namespace fs = std::filesystem;

namespace {

// These tests read whatever profiles are installed under this root, so their results depend on the
// machine.
const fs::path kRoot = "/usr/share/color/icc";

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, which then
// fails to parse as Truncated.
std::vector<uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> system_profiles() {
    std::vector<fs::path> out;
    // A missing root gives no paths, which makes the first test skip rather than fail.
    if (!fs::exists(kRoot)) return out;
    for (const auto& e : fs::recursive_directory_iterator(kRoot)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        // Extensions compare case-insensitively, so upper-case .ICC and .ICM files are found too.
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".icc" || ext == ".icm") out.push_back(e.path());
    }
    // Sorting fixes the order, since directory iteration order is unspecified.
    std::sort(out.begin(), out.end());
    return out;
}

// Evaluates every curve and CLUT of a LUT tag at a few points.
void exercise(const cms::LutTag& lut, const std::string& where) {
    // Only finiteness is checked: evaluating at 0, 0.5 and 1 exposes NaN or infinity from bad
    // tables or parameters.
    for (const auto& stage : lut.stages) {
        for (const auto& c : stage.curves)
            for (double x : {0.0, 0.5, 1.0}) EXPECT_TRUE(std::isfinite(c.eval(x))) << where;
        if (stage.clut) {
            float in[16], out[16];
            for (float v : {0.0f, 0.37f, 1.0f}) {
                // All 16 slots get the same value, so every input channel sees it; out is read
                // only up to output_channels().
                std::fill(in, in + 16, v);
                stage.clut->eval(in, out);
                for (uint32_t k = 0; k < stage.clut->output_channels(); ++k)
                    EXPECT_TRUE(std::isfinite(out[k])) << where;
            }
        }
    }
}

}  // namespace

TEST(SystemProfiles, EveryProfileParses) {
    const auto paths = system_profiles();
    if (paths.empty()) GTEST_SKIP() << "no profiles under " << kRoot;
    // Failures are collected by path and judged after the loop, so one bad file does not hide the
    // others.
    std::map<std::string, std::string> failures;
    std::size_t parsed = 0;
    for (const auto& path : paths) {
        const auto bytes = read_file(path);
        const auto r = cms::parse_profile(bytes);
        if (!r.ok()) {
            failures[path.string()] = r.error().diagnostic();
            continue;
        }
        ++parsed;
        const cms::Profile& p = r.value();
        const std::string where = path.string();
        // raw_icc must keep the file's full length, trailing bytes included.
        EXPECT_EQ(p.raw_icc->size(), bytes.size()) << where;
        for (double w : p.media_white) EXPECT_TRUE(std::isfinite(w) && w >= 0) << where;
        for (const auto& lut : p.a_to_b)
            if (lut) exercise(*lut, where);
        for (const auto& lut : p.b_to_a)
            if (lut) exercise(*lut, where);
        if (p.rgb_trc)
            for (const auto& c : *p.rgb_trc) {
                // A round trip through eval and eval_inverse at 0.5; only a finite result is
                // required, not a return to 0.5.
                const double x = c.eval_inverse(c.eval(0.5));
                EXPECT_TRUE(std::isfinite(x)) << where;
            }
    }
    // colord's named-colour profiles place their M curves so that the
    // second curve starts inside the matrix: refused, as the format says.
    const std::map<std::string, std::string> expected_failures = {
        {"colord/Crayons.icc", R"(Unsupported("curve type \0\u{1}\0\0"))"},
        {"colord/x11-colors.icc", R"(Unsupported("curve type \0\u{1}\0\0"))"},
    };
    // A failure is accepted only when its relative path is listed and its diagnostic matches
    // exactly; any other failure, or a listed file failing differently, is reported.
    for (const auto& [path, error] : failures) {
        const std::string rel = fs::relative(path, kRoot).string();
        const auto known = expected_failures.find(rel);
        if (known == expected_failures.end() || known->second != error) ADD_FAILURE() << rel << ": " << error;
    }
    std::cout << parsed << " of " << paths.size() << " profiles parsed\n";
    // At least nine tenths must parse, using integer division: for 25 files, 25 × 9 / 10 = 22.
    EXPECT_GE(parsed, paths.size() * 9 / 10);
}

TEST(SystemProfiles, KnownProfilesHaveTheirFields) {
    struct Expectation {
        const char* file;
        cms::ProfileClassKind cls;
        cms::ColorSpaceKind space;
        bool pcs_is_lab;
        bool luts;        // A2B0 and B2A0 present
        bool rgb_matrix;  // colorants and RGB curves
        bool gray_trc;
    };
    const Expectation cases[] = {
        {"ghostscript/default_cmyk.icc", cms::ProfileClassKind::Output, cms::ColorSpaceKind::Cmyk, true, true, false,
         false},
        {"ghostscript/ps_cmyk.icc", cms::ProfileClassKind::Output, cms::ColorSpaceKind::Cmyk, false, true, false,
         false},
        {"ghostscript/default_rgb.icc", cms::ProfileClassKind::Display, cms::ColorSpaceKind::Rgb, false, false, true,
         false},
        {"ghostscript/default_gray.icc", cms::ProfileClassKind::Display, cms::ColorSpaceKind::Gray, false, false, false,
         true},
        {"colord/sRGB.icc", cms::ProfileClassKind::Display, cms::ColorSpaceKind::Rgb, false, false, true, false},
    };
    // A missing file is reported as a failure, not a skip, and an ASSERT_TRUE on a parse failure
    // ends the whole test at that file.
    for (const auto& c : cases) {
        const fs::path path = kRoot / c.file;
        if (!fs::exists(path)) {
            ADD_FAILURE() << "missing " << path << " (installed by scripts/setup)";
            continue;
        }
        const auto r = cms::parse_profile(read_file(path));
        ASSERT_TRUE(r.ok()) << c.file << ": " << r.error().diagnostic();
        const cms::Profile& p = r.value();
        EXPECT_EQ(p.profile_class.kind, c.cls) << c.file;
        EXPECT_EQ(p.color_space.kind, c.space) << c.file;
        EXPECT_EQ(p.pcs_is_lab, c.pcs_is_lab) << c.file;
        EXPECT_FALSE(p.description.empty()) << c.file;
        if (c.luts) {
            ASSERT_TRUE(p.a_to_b[0] && p.b_to_a[0]) << c.file;
            // 4→3 AToB and 3→4 BToA match the CMYK-to-PCS directions that the channel check
            // enforces.
            EXPECT_EQ(p.a_to_b[0]->input_channels, 4) << c.file;
            EXPECT_EQ(p.a_to_b[0]->output_channels, 3) << c.file;
            EXPECT_EQ(p.b_to_a[0]->input_channels, 3) << c.file;
            EXPECT_EQ(p.b_to_a[0]->output_channels, 4) << c.file;
        }
        EXPECT_EQ(p.colorants.has_value() && p.rgb_trc.has_value(), c.rgb_matrix) << c.file;
        EXPECT_EQ(p.gray_trc.has_value(), c.gray_trc) << c.file;
        if (c.rgb_matrix) {
            // The colorants add up to the D50 white of the PCS.
            const auto& m = *p.colorants;
            EXPECT_NEAR(m[0] + m[1] + m[2], 0.9642, 0.002) << c.file;
            EXPECT_NEAR(m[3] + m[4] + m[5], 1.0, 0.002) << c.file;
            EXPECT_NEAR(m[6] + m[7] + m[8], 0.8249, 0.002) << c.file;
        }
    }
}
