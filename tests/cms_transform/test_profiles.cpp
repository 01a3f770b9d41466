/*
 * Builds small profiles in memory for the pipeline and transform tests, and loads installed ones
 * from disk. The sRGB-like RGB profile carries a colorant matrix and three curves, the gray
 * profile one gamma curve, and the CMYK profile LUT tags in both directions from a simple ink
 * model with a Lab PCS. kinds_text turns a stage list into the comma-separated names the tests
 * compare against. load_profile and system_srgb return nothing when a file cannot be read or
 * parsed.
 */
#include "test_profiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace cms::testing {

// ICC parametric type 3 with the sRGB constants: gamma 2.4, a = 1/1.055, b = 0.055/1.055, linear
// slope 1/12.92 and knee at 0.04045.
Curve srgb_curve() { return Curve::parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0}); }

Profile srgb_like() {
    Profile p;
    p.version_major = 2;
    p.profile_class = ProfileClass(ProfileClassKind::Display);
    p.color_space = ColorSpace(ColorSpaceKind::Rgb);
    p.media_white = kD50;
    p.colorants =
        Matrix3{0.4360747, 0.3850649, 0.1430804, 0.2225045, 0.7168786, 0.0606169, 0.0139322, 0.0971045, 0.7141733};
    p.rgb_trc = std::array<Curve, 3>{srgb_curve(), srgb_curve(), srgb_curve()};
    return p;
}

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Device CMYK → encoded Lab: ink darkens, cyan pulls a down, yellow b up.
LutTag cmyk_to_lab(LutKind kind) {
    LutTag tag;
    tag.kind = kind;
    tag.input_channels = 4;
    tag.output_channels = 3;
    const std::vector<Curve> four(4, Curve::identity()), three(3, Curve::identity());
    tag.stages.push_back(Stage::make_curves(four));
    tag.stages.push_back(
        Stage::make_clut(Clut::sample({3, 3, 3, 3}, 3, [](std::span<const float> in, std::span<float> out) {
            // Encoded L drops 0.2 per unit of C, M and Y, and 0.3 per unit of K. All inks at 1
            // give 0.96 − 0.6 − 0.3 = 0.06, which is L 6. No ink gives 0.96, L 96. a and b start
            // at the neutral 0.5.
            const float c = in[0], m = in[1], y = in[2], k = in[3];
            out[0] = clamp01(0.96f - 0.2f * (c + m + y) - 0.3f * k);
            out[1] = clamp01(0.5f - 0.15f * c + 0.2f * m - 0.02f * y);
            out[2] = clamp01(0.5f - 0.1f * c - 0.05f * m + 0.25f * y);
        })));
    tag.stages.push_back(Stage::make_curves(three));
    return tag;
}

// Encoded Lab → CMYK: lightness becomes key, the colour axes become inks;
// Lab black needs every ink at full.
LutTag lab_to_cmyk(LutKind kind) {
    LutTag tag;
    tag.kind = kind;
    tag.input_channels = 3;
    tag.output_channels = 4;
    tag.stages.push_back(Stage::make_curves(std::vector<Curve>(3, Curve::identity())));
    tag.stages.push_back(
        Stage::make_clut(Clut::sample({9, 9, 9}, 4, [](std::span<const float> in, std::span<float> out) {
            // Subtracting 0.5 centres a and b on 0. Lab black (0, 0.5, 0.5) gives dark 0.96, so C,
            // M and Y are each 1.44, clamped to 1, and K is 1.32, clamped to 1. An l at or above
            // 0.96 with neutral a and b gives no ink at all.
            const float l = in[0], a = in[1] - 0.5f, b = in[2] - 0.5f;
            const float dark = clamp01(0.96f - l);
            out[0] = clamp01(dark * 1.5f - a * 0.8f);
            out[1] = clamp01(dark * 1.5f + a * 0.8f);
            out[2] = clamp01(dark * 1.5f + b * 0.8f);
            out[3] = clamp01(dark * 2.0f - 0.6f);
        })));
    tag.stages.push_back(Stage::make_curves(std::vector<Curve>(4, Curve::identity())));
    return tag;
}

}  // namespace

Profile lut_cmyk(LutKind kind, unsigned tags, uint8_t version_major) {
    Profile p;
    p.version_major = version_major;
    p.profile_class = ProfileClass(ProfileClassKind::Output);
    p.color_space = ColorSpace(ColorSpaceKind::Cmyk);
    p.pcs_is_lab = true;
    for (std::size_t i = 0; i < 3; ++i) {
        // Bit i of `tags` fills both AToB and BToA at index i. Other indices keep the default
        // Profile's value.
        if (tags & (1u << i)) {
            p.a_to_b[i] = cmyk_to_lab(kind);
            p.b_to_a[i] = lab_to_cmyk(kind);
        }
    }
    return p;
}

Profile gray(bool pcs_is_lab, double gamma) {
    Profile p;
    p.version_major = 2;
    p.profile_class = ProfileClass(ProfileClassKind::Display);
    p.color_space = ColorSpace(ColorSpaceKind::Gray);
    p.pcs_is_lab = pcs_is_lab;
    p.gray_trc = Curve::gamma_curve(gamma);
    return p;
}

std::vector<StageKind> kinds(const std::vector<Stage>& stages) {
    std::vector<StageKind> out;
    for (const Stage& s : stages) out.push_back(s.kind);
    return out;
}

std::string kinds_text(const std::vector<Stage>& stages) {
    // Indexed by the numeric StageKind, so these 13 names must follow the enum's order.
    static const char* names[] = {"Curves",    "InverseCurves", "Matrix",    "Clut",        "LabToXyz",
                                  "XyzToLab",  "LabDecode",     "LabEncode", "LabDecodeV2", "LabEncodeV2",
                                  "XyzDecode", "XyzEncode",     "Clamp"};
    std::string text;
    for (const Stage& s : stages) {
        if (!text.empty()) text += ", ";
        text += names[std::size_t(s.kind)];
    }
    return text;
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<Profile> load_profile(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    auto p = parse_profile(*bytes);
    if (!p) return std::nullopt;
    return std::move(p).value();
}

std::optional<Profile> system_srgb() {
    // The first of these paths that reads and parses is returned.
    for (const char* path : {"/usr/share/color/icc/colord/sRGB.icc", "/usr/share/color/icc/ghostscript/srgb.icc",
                             "/usr/share/color/icc/sRGB.icc"})
        if (auto p = load_profile(path)) return p;
    return std::nullopt;
}

}  // namespace cms::testing
