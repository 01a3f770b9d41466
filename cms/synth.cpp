/*
 * Builds the built-in coated CMYK output profile from the printer forward model. cmyk_to_lab_clut
 * samples model_lab on a four-input grid and stores Lab in the legacy 16-bit encoding scaled to
 * 0..1. lab_to_cmyk_cluts walks a three-input Lab grid and solves inks for each node twice: once
 * for the colour itself and once after perceptual gamut mapping. lut16_tag wraps each CLUT between
 * identity curves. synthesize_coated_cmyk uses the forward table for all three AToB intents and
 * the perceptual separation for BToA intents 0 and 2.
 */
#include "cms/synth.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <tbb/parallel_for.h>

#include "cms/ink_solver.h"
#include "cms/printer_model.h"

namespace cms {
namespace {

constexpr double kLegacyLMax = 100.390625;       // 0xFFFF / 0xFF00 × 100
constexpr double kLegacyAbRange = 255.99609375;  // 0xFFFF / 0x100

// For example, a = 0 gives (0 + 128) / 255.99609375 ≈ 0.5. Lab values outside the range saturate
// to 0 or 1.
float encode_legacy(double v, double range, double offset) {
    return static_cast<float>(std::clamp((v + offset) / range, 0.0, 1.0));
}

// Rounds to the nearest multiple of 1/65536; for example, 0.5 + 1e-7 becomes 0.5.
double quantise(double v) { return std::round(v * 65536.0) / 65536.0; }

}  // namespace

Clut cmyk_to_lab_clut() {
    const uint32_t n = kCmykToLabGridPoints;
    return Clut::sample({n, n, n, n}, 3, [](std::span<const float> ink, std::span<float> out) {
        const LabColor lab = model_lab(ink[0], ink[1], ink[2], ink[3]);
        out[0] = encode_legacy(lab.l, kLegacyLMax, 0.0);
        out[1] = encode_legacy(lab.a, kLegacyAbRange, 128.0);
        out[2] = encode_legacy(lab.b, kLegacyAbRange, 128.0);
    });
}

SeparationCluts lab_to_cmyk_cluts(const GamutBoundary& boundary) {
    constexpr int n = kLabToCmykGridPoints;
    constexpr std::size_t kNodes = std::size_t(n) * n * n;
    std::vector<float> colorimetric(kNodes * 4), perceptual(kNodes * 4);

    auto run_row = [&](int row) {
        // Each row is one (L, a) pair and covers every b node, so the output index (row · n + bi)
        // · 4 puts b fastest, then a, then L.
        const int li = row / n, ai = row % n;
        const double l = li / 20.0 * kLegacyLMax;
        const double a = ai / 20.0 * kLegacyAbRange - 128.0;
        // Each solution is handed to separate for the next b node. These values are reset at the
        // start of each row, which keeps rows independent so they can run in parallel.
        std::optional<Cmy> previous_colorimetric, previous_perceptual;
        for (int bi = 0; bi < n; ++bi) {
            const LabColor target{l, a, bi / 20.0 * kLegacyAbRange - 128.0};
            const std::size_t at = (std::size_t(row) * n + bi) * 4;
            const Cmyk c = separate(target, previous_colorimetric);
            const Cmyk p = separate(boundary.map_perceptual(target), previous_perceptual);
            previous_colorimetric = Cmy{c.c, c.m, c.y};
            previous_perceptual = Cmy{p.c, p.m, p.y};
            for (const auto& [table, inks] : {std::pair{&colorimetric, c}, std::pair{&perceptual, p}}) {
                (*table)[at] = static_cast<float>(inks.c);
                (*table)[at + 1] = static_cast<float>(inks.m);
                (*table)[at + 2] = static_cast<float>(inks.y);
                (*table)[at + 3] = static_cast<float>(inks.k);
            }
        }
    };
    // Each row writes its own block of n · 4 floats in both tables, so the tasks need no locking.
    tbb::parallel_for(0, n * n, run_row);

    const std::vector<uint32_t> grid{n, n, n};
    return {Clut(grid, 4, std::move(colorimetric)), Clut(grid, 4, std::move(perceptual))};
}

LutTag lut16_tag(Clut clut) {
    LutTag tag;
    tag.kind = LutKind::Lut16;
    tag.input_channels = static_cast<uint8_t>(clut.input_channels());
    tag.output_channels = static_cast<uint8_t>(clut.output_channels());
    // A two-point table mapping 0 to 0 and 1 to 1, used as the identity for every input and output
    // channel.
    const Curve unit = Curve::from_table({0.0f, 1.0f});
    tag.stages.push_back(Stage::make_curves(std::vector<Curve>(tag.input_channels, unit)));
    tag.stages.push_back(Stage::make_clut(std::move(clut)));
    tag.stages.push_back(Stage::make_curves(std::vector<Curve>(tag.output_channels, unit)));
    return tag;
}

Profile synthesize_coated_cmyk() {
    Profile p;
    p.version_major = 4;
    // Minor and revision nibbles as stored: minor 3, revision 0.
    p.version_minor = 0x30;
    p.profile_class = ProfileClass(ProfileClassKind::Output);
    p.class_signature = p.profile_class.signature();
    p.color_space = ColorSpace(ColorSpaceKind::Cmyk);
    p.pcs_is_lab = true;
    p.rendering_intent = 0;
    const auto& paper = printer::kPaper;
    // Rounded to the 1/65536 step, like the grid values above.
    p.media_white = {quantise(paper[0]), quantise(paper[1]), quantise(paper[2])};
    p.description = kCoatedCmykDescription;
    p.copyright = kBuiltinCopyright;

    const LutTag forward = lut16_tag(cmyk_to_lab_clut());
    p.a_to_b = {forward, forward, forward};
    SeparationCluts separation = lab_to_cmyk_cluts(GamutBoundary::compute());
    const LutTag perceptual = lut16_tag(std::move(separation.perceptual));
    // B2A1 (relative colorimetric) gets the colorimetric separation; B2A0 and B2A2 share the
    // perceptual one.
    p.b_to_a = {perceptual, lut16_tag(std::move(separation.colorimetric)), perceptual};
    return p;
}

}  // namespace cms
