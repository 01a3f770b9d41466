/*
 * Builds the fixed set of profiles that exist without a file and hands them out by reference.
 * builtin_profile builds each one at most once through build, which dispatches to rgb_profile,
 * gray_profile, lab_identity_profile or the coated CMYK loader. All but the last start from common
 * for the shared header fields, and with_own_bytes then serialises them so each carries its own
 * ICC bytes. rgb_recipe supplies the primaries, white and tone curve of each RGB space, and
 * rgb_colorants turns them into the colorant matrix.
 */
#include "cms/builtin.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cms/builtin_coated.h"
#include "cms/builtin_rgb.h"
#include "cms/fatal.h"
#include "cms/synth.h"
#include "cms/write.h"

namespace cms {
namespace {

// sRGB: g 2.4, a 1/1.055, b 0.055/1.055, c 1/12.92, d 0.04045.
const Curve& srgb_curve() {
    // At the breakpoint x = 0.04045, the linear part gives 0.04045 / 12.92 ≈ 0.00313 and the power
    // part gives (0.9479·0.04045 + 0.0521)^2.4 ≈ 0.00313, so the two pieces meet.
    static const Curve c =
        Curve::parametric(3, {2.4, 0.9478672985781991, 0.05213270142180095, 0.07739938080495357, 0.04045, 0.0, 0.0});
    return c;
}

// BT.2020: g 1/0.45, a 1/1.099, b 0.099/1.099, c 1/4.5, d 0.081.
const Curve& bt2020_curve() {
    static const Curve c = Curve::parametric(
        3, {2.2222222222222223, 0.9099181073703367, 0.0900818926296633, 0.2222222222222222, 0.081, 0.0, 0.0});
    return c;
}

// Everything rgb_profile needs for one RGB space; the single curve is copied to all three
// channels.
struct RgbRecipe {
    std::array<Chromaticity, 3> primaries;
    Xyz white;
    Curve curve;
};

constexpr std::array<Chromaticity, 3> kSrgbPrimaries = {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}};

RgbRecipe rgb_recipe(BuiltinProfile which) {
    switch (which) {
        case BuiltinProfile::Srgb: return {kSrgbPrimaries, kD65, srgb_curve()};
        case BuiltinProfile::DisplayP3: return {{{{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}}, kD65, srgb_curve()};
        case BuiltinProfile::AdobeRgbCompatible:
            return {{{{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}}, kD65, Curve::gamma_curve(2.19921875)};
        case BuiltinProfile::ProPhotoCompatible:
            return {{{{0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}}}, kD50, Curve::gamma_curve(1.8)};
        case BuiltinProfile::LinearSrgb: return {kSrgbPrimaries, kD65, Curve::gamma_curve(1.0)};
        case BuiltinProfile::AcesCg:
            return {{{{0.713, 0.293}, {0.165, 0.830}, {0.128, 0.044}}},
                    {0.9526460745698463, 1.0, 1.0088251843515859},
                    Curve::gamma_curve(1.0)};
        // Rec2020 reaches this default case.
        default: return {{{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}}, kD65, bt2020_curve()};
    }
}

// Header fields shared by every profile built in this file. The media white is the quantised D50,
// and the description comes from builtin_description so the stored text and the lookup never
// disagree.
Profile common(BuiltinProfile which, ProfileClassKind cls, ColorSpaceKind space, bool pcs_is_lab) {
    Profile p;
    p.version_major = 4;
    p.version_minor = 0x30;
    p.profile_class = ProfileClass(cls);
    p.class_signature = p.profile_class.signature();
    p.color_space = ColorSpace(space);
    p.pcs_is_lab = pcs_is_lab;
    p.rendering_intent = 0;
    p.media_white = kQuantisedD50;
    p.description = std::string(builtin_description(which));
    p.copyright = kBuiltinCopyright;
    return p;
}

Profile rgb_profile(BuiltinProfile which) {
    Profile p = common(which, ProfileClassKind::Display, ColorSpaceKind::Rgb, false);
    const RgbRecipe recipe = rgb_recipe(which);
    const RgbColorants c = rgb_colorants(recipe.primaries, recipe.white);
    p.colorants = c.colorants;
    p.chromatic_adaptation = c.chromatic_adaptation;
    p.rgb_trc = std::array<Curve, 3>{recipe.curve, recipe.curve, recipe.curve};
    return p;
}

Profile gray_profile(BuiltinProfile which, Curve curve) {
    Profile p = common(which, ProfileClassKind::Display, ColorSpaceKind::Gray, false);
    p.gray_trc = std::move(curve);
    return p;
}

Profile lab_identity_profile() {
    Profile p = common(BuiltinProfile::LabD50Identity, ProfileClassKind::ColorSpace, ColorSpaceKind::Lab, true);
    LutTag identity;
    identity.kind = LutKind::LutAB;
    identity.input_channels = 3;
    identity.output_channels = 3;
    identity.stages.push_back(Stage::make_curves(std::vector<Curve>(3, Curve::identity())));
    // The same identity stage serves as index 0 in both directions.
    p.a_to_b[0] = identity;
    p.b_to_a[0] = identity;
    return p;
}

Profile with_own_bytes(Profile p) {
    // The bytes sit behind a shared pointer, so copies of the profile point at one buffer.
    p.raw_icc = std::make_shared<const std::vector<uint8_t>>(write_profile(p));
    return p;
}

Profile build(BuiltinProfile which) {
    switch (which) {
        case BuiltinProfile::GrayGamma22: return with_own_bytes(gray_profile(which, Curve::gamma_curve(2.2)));
        case BuiltinProfile::SGray: return with_own_bytes(gray_profile(which, srgb_curve()));
        case BuiltinProfile::DotGain20: return with_own_bytes(gray_profile(which, Curve::gamma_curve(1.732)));
        case BuiltinProfile::LabD50Identity: return with_own_bytes(lab_identity_profile());
        // The coated CMYK profile comes from its stored bytes instead, and load_coated_cmyk
        // attaches raw_icc itself.
        case BuiltinProfile::CoatedCmyk: return load_coated_cmyk(stored_coated_cmyk_icc());
        default: return with_own_bytes(rgb_profile(which));
    }
}

}  // namespace

std::string_view builtin_description(BuiltinProfile which) {
    // The enum value is used as the index, so entries must stay in enum order.
    static constexpr std::array<std::string_view, kBuiltinProfileCount> kDescriptions = {
        "sRGB IEC61966-2.1",
        "Display P3",
        "Adobe RGB (1998)-compatible (Tarnwick)",
        "ProPhoto RGB-compatible (ROMM primaries, Tarnwick)",
        "Linear sRGB (Tarnwick)",
        "ACEScg (AP1, linear, Tarnwick)",
        "Rec. ITU-R BT.2020 (Tarnwick)",
        "Gray Gamma 2.2 (Tarnwick)",
        "sGray (sRGB tone curve, Tarnwick)",
        "Dot Gain 20%-compatible (gamma 1.732, Tarnwick)",
        "Lab D50 identity (Tarnwick)",
        kCoatedCmykDescription,
    };
    return kDescriptions[static_cast<std::size_t>(which)];
}

const Profile& builtin_profile(BuiltinProfile which) {
    // Never destroyed, so that code running at exit may still use them.
    static auto* const once = new std::array<std::once_flag, kBuiltinProfileCount>;
    static auto* const profiles = new std::array<std::optional<Profile>, kBuiltinProfileCount>;
    const auto i = static_cast<std::size_t>(which);
    // Out-of-range values stop the program before any indexing.
    if (i >= kBuiltinProfileCount) fatal("unknown built-in profile");
    // Concurrent first callers for the same index block in call_once until the build has finished;
    // later callers read the stored profile.
    std::call_once((*once)[i], [&] { (*profiles)[i] = build(which); });
    return *(*profiles)[i];
}

}  // namespace cms
