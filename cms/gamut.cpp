/*
 * Builds the pipelines for soft proofing and gamut checking, and measures how far a colour moves
 * when it goes through a CMYK profile and back to Lab. gamut_pipelines gives a direct source → Lab
 * path and a round trip through CMYK. delta_e compares their outputs, and delta_e_grid tabulates
 * that difference over the source device space. gamut_check looks each pixel up in the grid, or
 * evaluates both pipelines when there is no grid, and counts and masks the pixels above the
 * threshold.
 */
#include "cms/gamut.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include "cms/builtin.h"
#include "cms/engine_math.h"
#include "cms/pixel_chunks.h"
#include "cms/pool_sample.h"

namespace cms {
namespace {

// first, a clamp to the CMYK range, then the stages of `second`.
Pipeline joined_through_clamp(Pipeline first, Pipeline second) {
    // The clamp sits between the CMYK output of first and the input of second. The stages of
    // second are moved out, so its vector is left in a moved-from state.
    first.stages.push_back(Stage::make(StageKind::Clamp));
    first.stages.insert(first.stages.end(), std::make_move_iterator(second.stages.begin()),
                        std::make_move_iterator(second.stages.end()));
    return first;
}

// Sized for the widest pipeline output, so eval_pipeline can write however many channels it
// produces.
struct LabPair {
    float e[kMaxPipelineChannels];
    float f[kMaxPipelineChannels];
};

void eval_both(const Pipeline& reference, const Pipeline& round_trip, std::span<const float> x, LabPair& lab) {
    // Zeroed first, so channels a pipeline does not write compare as 0 rather than holding
    // indeterminate values.
    std::fill(std::begin(lab.e), std::end(lab.e), 0.0f);
    std::fill(std::begin(lab.f), std::end(lab.f), 0.0f);
    eval_pipeline(reference, x, lab.e);
    eval_pipeline(round_trip, x, lab.f);
}

}  // namespace

Result<Pipeline> soft_proof_pipeline(const Profile& source, const Profile& cmyk, RenderingIntent intent) {
    // Black point compensation is on for both halves of the proof. The first failing build returns
    // its error unchanged.
    auto to_cmyk = build_pipeline(source, cmyk, intent, true);
    if (!to_cmyk) return std::move(to_cmyk).error();
    auto to_display =
        build_pipeline(cmyk, builtin_profile(BuiltinProfile::Srgb), RenderingIntent::RelativeColorimetric, true);
    if (!to_display) return std::move(to_display).error();
    return joined_through_clamp(std::move(to_cmyk).value(), std::move(to_display).value());
}

Result<GamutPipelines> gamut_pipelines(const Profile& source, const Profile& cmyk) {
    const Profile& lab = builtin_profile(BuiltinProfile::LabD50Identity);
    constexpr auto relative = RenderingIntent::RelativeColorimetric;
    // Black point compensation is off in all three builds, unlike the soft proof.
    auto reference = build_pipeline(source, lab, relative, false);
    if (!reference) return std::move(reference).error();
    auto to_cmyk = build_pipeline(source, cmyk, relative, false);
    if (!to_cmyk) return std::move(to_cmyk).error();
    auto to_lab = build_pipeline(cmyk, lab, relative, false);
    if (!to_lab) return std::move(to_lab).error();
    return GamutPipelines{std::move(reference).value(),
                          joined_through_clamp(std::move(to_cmyk).value(), std::move(to_lab).value())};
}

float delta_e(const Pipeline& reference, const Pipeline& round_trip, std::span<const float> x) {
    LabPair lab;
    eval_both(reference, round_trip, x, lab);
    // Differences of the encoded channels are scaled by 100 for L and by 255 for a and b. For
    // example, a difference of 0.01 in a alone gives ΔE 2.55.
    const float dl = 100.0f * (lab.e[0] - lab.f[0]);
    const float da = 255.0f * (lab.e[1] - lab.f[1]);
    const float db = 255.0f * (lab.e[2] - lab.f[2]);
    return std::sqrt(dl * dl + da * da + db * db);
}

std::optional<Clut> delta_e_grid(const GamutPipelines& pipelines) {
    std::vector<uint32_t> grid;
    switch (pipelines.reference.input_channels) {
        // Fewer nodes per axis as the channel count rises: 33³ = 35,937 and 17⁴ = 83,521 nodes,
        // each holding one ΔE value.
        case 1: grid = {256}; break;
        case 3: grid = {33, 33, 33}; break;
        case 4: grid = {17, 17, 17, 17}; break;
        default: return std::nullopt;
    }
    return sample_on_pool(std::move(grid), 1, [&](std::span<const float> x, std::span<float> out) {
        out[0] = delta_e(pipelines.reference, pipelines.round_trip, x);
    });
}

double GamutCount::percent() const { return considered == 0 ? 0.0 : double(out) * 100.0 / double(considered); }

GamutCount gamut_check(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, const GamutPipelines& pipelines,
                       float threshold, std::span<uint8_t> mask) {
    // The grid is rebuilt on every call. To reuse one, build it with delta_e_grid and pass it to
    // the other overload.
    return gamut_check(rgb, alpha, pipelines, delta_e_grid(pipelines), threshold, mask);
}

namespace {

// Where each byte value falls on one axis of a three-input grid, computed as
// Clut::eval computes it for byte / 255, so that lookups match it exactly.
struct ByteAxis {
    uint32_t offset[256];
    float fraction[256];
};

// Offsets are multiplied by the axis stride beforehand, so a cell's base index is the sum of three
// table entries. For example, 33 points and byte 128 give p = 128/255 × 32 ≈ 16.06, so node 16 and
// fraction ≈ 0.06.
void fill_byte_axis(ByteAxis& axis, uint32_t points, uint32_t stride) {
    for (int b = 0; b < 256; ++b) {
        const LatticeCell cell = lattice_cell(float(b) / 255.0f, points);
        axis.offset[b] = uint32_t(cell.node * stride);
        axis.fraction[b] = cell.fraction;
    }
}

}  // namespace

namespace {

GamutCount check_pixels(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, const GamutPipelines& pipelines,
                        const std::optional<Clut>& grid, float threshold, std::span<uint8_t> mask) {
    GamutCount count;
    // Three inputs with at least two points per axis: per-byte cell tables
    // instead of locating every channel of every pixel again.
    const bool byte_tables =
        grid && grid->input_channels() == 3 && grid->grid()[0] >= 2 && grid->grid()[1] >= 2 && grid->grid()[2] >= 2;
    ByteAxis axes[3];
    if (byte_tables)
        for (int k = 0; k < 3; ++k) fill_byte_axis(axes[k], grid->grid()[k], grid->strides()[k]);
    // The smallest pixel count all given buffers can hold, so no index below runs past rgb, alpha
    // or mask.
    std::size_t pixels = rgb.size() / 3;
    if (!alpha.empty()) pixels = std::min(pixels, alpha.size());
    if (!mask.empty()) pixels = std::min(pixels, mask.size() / 4);
    // Channels a source has beyond the three stored per pixel stay 0.
    float x[kMaxPipelineChannels] = {};
    for (std::size_t i = 0; i < pixels; ++i) {
        // Nearly transparent pixels are skipped before counting, so they affect neither the count
        // nor the percentage.
        if (!alpha.empty() && alpha[i] <= kGamutMaxSkippedAlpha) continue;
        ++count.considered;
        const uint8_t* p = rgb.data() + 3 * i;
        x[0] = float(p[0]) / 255.0f;
        x[1] = float(p[1]) / 255.0f;
        x[2] = float(p[2]) / 255.0f;
        // Dark pixels are counted as considered but never evaluated or flagged, so they lower the
        // percentage.
        if (0.2126f * x[0] + 0.7152f * x[1] + 0.0722f * x[2] < kGamutMinLuma) continue;
        float difference;
        if (byte_tables) {
            // The cell base and the three fractions come straight from the byte tables; no cell is
            // located per pixel.
            grid->eval_u8_tetrahedral(axes[0].offset[p[0]] + axes[1].offset[p[1]] + axes[2].offset[p[2]],
                                      axes[0].fraction[p[0]], axes[1].fraction[p[1]], axes[2].fraction[p[2]],
                                      &difference);
        } else if (grid) {
            // Used for one- and four-channel grids, and for three-input grids with an axis under
            // two points. A fourth channel reads the zero left in x[3].
            grid->eval(x, &difference);
        } else {
            LabPair lab;
            eval_both(pipelines.reference, pipelines.round_trip, x, lab);
            difference = std::hypot(std::hypot(100.0f * (lab.e[0] - lab.f[0]), 255.0f * (lab.e[1] - lab.f[1])),
                                    255.0f * (lab.e[2] - lab.f[2]));
        }
        if (difference > threshold) {
            ++count.out;
            // The mask pixel at 4 × i receives kGamutMaskColor; pixels that are not flagged keep
            // what the caller stored.
            if (!mask.empty()) std::copy(std::begin(kGamutMaskColor), std::end(kGamutMaskColor), mask.begin() + 4 * i);
        }
    }
    return count;
}

}  // namespace

GamutCount gamut_check(std::span<const uint8_t> rgb, std::span<const uint8_t> alpha, const GamutPipelines& pipelines,
                       const std::optional<Clut>& grid, float threshold, std::span<uint8_t> mask) {
    // The same limits as in check_pixels, so every chunk's subspans stay inside the buffers.
    std::size_t pixels = rgb.size() / 3;
    if (!alpha.empty()) pixels = std::min(pixels, alpha.size());
    if (!mask.empty()) pixels = std::min(pixels, mask.size() / 4);
    const std::size_t chunks = parallel_chunk_count(pixels);
    // A chunk count of zero means no split: the whole image is checked on the calling thread.
    if (chunks == 0) return check_pixels(rgb, alpha, pipelines, grid, threshold, mask);
    // Pixels are independent: chunks on the pool, counts summed.
    return tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, chunks, 1), GamutCount{},
        [&](const tbb::blocked_range<std::size_t>& r, GamutCount sum) {
            for (std::size_t c = r.begin(); c < r.end(); ++c) {
                // An empty alpha or mask stays empty instead of being sliced, so it keeps its
                // meaning of none in every chunk.
                const auto [first, n] = pixel_chunk(pixels, c);
                const GamutCount part =
                    check_pixels(rgb.subspan(3 * first, 3 * n), alpha.empty() ? alpha : alpha.subspan(first, n),
                                 pipelines, grid, threshold, mask.empty() ? mask : mask.subspan(4 * first, 4 * n));
                sum.out += part.out;
                sum.considered += part.considered;
            }
            return sum;
        },
        [](GamutCount a, const GamutCount& b) {
            // The counts are plain integer sums, so the order in which the pool joins partial
            // results does not change the total.
            a.out += b.out;
            a.considered += b.considered;
            return a;
        });
}

}  // namespace cms
