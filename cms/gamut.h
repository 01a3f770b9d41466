#pragma once
// Soft proof and gamut check: how an RGB image prints through a CMYK profile
// and which of its pixels the press cannot reproduce.

#include <cstdint>
#include <optional>
#include <span>

#include "cms/clut.h"
#include "cms/result.h"
#include "cms/pipeline.h"
#include "cms/profile.h"
#include "cms/rendering_intent.h"

namespace cms {

// The gamut check's default threshold, in CIELAB ΔE*ab.
inline constexpr float kDefaultGamutThreshold = 4.0f;

// Mask colour of an out-of-gamut pixel (RGBA); every other mask byte is 0.
inline constexpr uint8_t kGamutMaskColor[4] = {255, 0, 200, 255};

// Pixels with alpha at or below this are neither checked nor counted.
inline constexpr uint8_t kGamutMaxSkippedAlpha = 15;

// Rec. 709 luma (on the 8-bit values / 255, not linearised) below which a
// pixel is never flagged: differences in near-black are not visible in print.
inline constexpr float kGamutMinLuma = 0.12f;

// source → CMYK (intent, black point compensation) → clamp → built-in sRGB
// (relative colorimetric, black point compensation).
Result<Pipeline> soft_proof_pipeline(const Profile& source, const Profile& cmyk, RenderingIntent intent);

// The two sides of the colour difference, both ending in encoded Lab of the
// built-in Lab D50 identity profile; relative colorimetric, no black point
// compensation.
struct GamutPipelines {
    Pipeline reference;   // source → Lab
    Pipeline round_trip;  // source → CMYK → clamp → Lab
};

Result<GamutPipelines> gamut_pipelines(const Profile& source, const Profile& cmyk);

// CIE 1976 ΔE*ab between the two pipelines' results for device value x.
float delta_e(const Pipeline& reference, const Pipeline& round_trip, std::span<const float> x);

// delta_e sampled over the source device space: 256 points for one channel,
// 33³ for three, 17⁴ for four; none for any other count.
std::optional<Clut> delta_e_grid(const GamutPipelines& pipelines);

struct GamutCount {
    uint64_t out = 0;
    uint64_t considered = 0;

    // out × 100 / considered, 0 when nothing was considered.
    double percent() const;
};

// Checks packed 8-bit RGB pixels (alpha: one byte per pixel, or empty for
// none). `mask`, when not empty, is width × height RGBA bytes, all 0 on
// entry; flagged pixels become kGamutMaskColor. A pixel is flagged when its
// difference is strictly greater than `threshold`. A one-channel source
// reads only the first byte of a pixel; channels beyond the three a pixel
// carries (a four-channel source) are taken as 0. Runs in chunks on the
// work pool above 16,383 pixels; builds the grid once per call.
GamutCount gamut_check(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, const GamutPipelines& pipelines,
                       float threshold, std::span<uint8_t> mask);

// The same over a grid built beforehand (or none: direct evaluation).
GamutCount gamut_check(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, const GamutPipelines& pipelines,
                       const std::optional<Clut>& grid, float threshold, std::span<uint8_t> mask);

}  // namespace cms
