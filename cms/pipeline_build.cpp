/*
 * Builds the stage lists that connect two profiles. Each half prefers the intent's LUT tag and
 * adds the PCS encode or decode stage on the LUT's PCS side. Without a tag, each half falls back
 * to matrix/TRC for RGB, a single TRC for gray, or a bare encoding stage for XYZ or Lab data.
 * build_pipeline checks both profiles, then joins the source half, an optional PCS adjustment and
 * the destination half. Where the two PCS kinds differ and no adjustment already converts between
 * them, it inserts an XYZ↔Lab conversion.
 */
#include <cmath>
#include <string>

#include "cms/engine_math.h"
#include "cms/pipeline.h"

namespace cms {

namespace {

// If the intent's slot is empty, slot 0 is used. The returned optional can still be empty, which
// sends callers to the non-LUT paths.
const std::optional<LutTag>& pick_tag(const std::array<std::optional<LutTag>, 3>& tags, RenderingIntent intent) {
    const auto& wanted = tags[std::size_t(lut_tag_index(intent))];
    return wanted ? wanted : tags[0];
}

// Coefficients are row-major, rows × columns, with zero offsets.
Stage matrix_stage(uint32_t rows, uint32_t columns, std::vector<double> coefficients) {
    std::vector<double> offsets(rows, 0.0);
    return Stage::make_matrix(rows, columns, std::move(coefficients), std::move(offsets));
}

// Device link, abstract and named-colour profiles are the classes checked by check_class.
bool is_link_like(ProfileClass c) {
    return c.kind == ProfileClassKind::DeviceLink || c.kind == ProfileClassKind::Abstract ||
           c.kind == ProfileClassKind::NamedColor;
}

// Link, abstract and named-colour profiles only connect when they behave
// like a Lab colour-space profile.
Result<void> check_class(const Profile& p) {
    // Every other class passes unchecked. A link-like profile must be Lab-space, with every AToB
    // tag present giving 3 outputs and every BToA tag present taking 3 inputs.
    if (!is_link_like(p.profile_class)) return {};
    bool lab_like = p.color_space.kind == ColorSpaceKind::Lab;
    for (const auto& tag : p.a_to_b)
        if (tag && tag->output_channels != 3) lab_like = false;
    for (const auto& tag : p.b_to_a)
        if (tag && tag->input_channels != 3) lab_like = false;
    if (lab_like) return {};
    return CmsError::unsupported(to_string(p.profile_class) + " profiles cannot be used as a source or destination");
}

Xyz absolute_white(const Profile& p) {
    // Display profiles below major version 4 use D50 instead of their media white.
    if (p.version_major < 4 && p.profile_class.kind == ProfileClassKind::Display) return kD50;
    return p.media_white;
}

// NaN, zero and negative components all fail here, which rules out dividing by zero later.
bool positive_finite(const Xyz& w) {
    for (double v : w)
        if (!(std::isfinite(v) && v > 0.0)) return false;
    return true;
}

// LabToXyz?, the matrix, XyzToLab? — the PCS stays XYZ around a scaling.
void append_scaling(std::vector<Stage>& out, bool source_lab, bool destination_lab, const std::array<double, 3>& scale,
                    const std::array<double, 3>& offset) {
    // The scaling is done in XYZ, so Lab halves are converted in and back out around it.
    if (source_lab) out.push_back(Stage::make(StageKind::LabToXyz));
    out.push_back(
        Stage::make_matrix(3, 3, {scale[0], 0, 0, 0, scale[1], 0, 0, 0, scale[2]}, {offset[0], offset[1], offset[2]}));
    if (destination_lab) out.push_back(Stage::make(StageKind::XyzToLab));
}

}  // namespace

Result<PcsSide> device_to_pcs(const Profile& p, RenderingIntent intent) {
    if (const auto& tag = pick_tag(p.a_to_b, intent)) {
        // A LUT produces 0..1 encoded PCS values, so a decode follows it. A Lut16 with a Lab PCS
        // uses the legacy V2 scaling.
        PcsSide side{tag->stages, p.pcs_is_lab};
        if (!p.pcs_is_lab)
            side.stages.push_back(Stage::make(StageKind::XyzDecode));
        else if (tag->kind == LutKind::Lut16)
            side.stages.push_back(Stage::make(StageKind::LabDecodeV2));
        else
            side.stages.push_back(Stage::make(StageKind::LabDecode));
        return side;
    }
    switch (p.color_space.kind) {
        // For XYZ or Lab colour-space data, the device values are the encoded PCS itself.
        case ColorSpaceKind::Xyz: return PcsSide{{Stage::make(StageKind::XyzDecode)}, false};
        case ColorSpaceKind::Lab: return PcsSide{{Stage::make(StageKind::LabDecode)}, true};
        case ColorSpaceKind::Rgb: {
            if (!p.colorants || !p.rgb_trc) return CmsError::unsupported("RGB profile without matrix/TRC or AToB tags");
            const auto& trc = *p.rgb_trc;
            // Per-channel curves linearise first, then the colorant matrix maps linear RGB to XYZ.
            return PcsSide{{Stage::make_curves({trc[0], trc[1], trc[2]}),
                            matrix_stage(3, 3, std::vector<double>(p.colorants->begin(), p.colorants->end()))},
                           false};
        }
        case ColorSpaceKind::Gray: {
            if (!p.gray_trc) return CmsError::unsupported("gray profile without kTRC");
            // With a Lab PCS the 3×1 matrix gives L = 100·gray and a = b = 0. With an XYZ PCS,
            // gray 0.5 becomes 0.5 × D50.
            if (p.pcs_is_lab)
                return PcsSide{{Stage::make_curves({*p.gray_trc}), matrix_stage(3, 1, {100.0, 0.0, 0.0})}, true};
            return PcsSide{{Stage::make_curves({*p.gray_trc}), matrix_stage(3, 1, {kD50[0], kD50[1], kD50[2]})}, false};
        }
        default: return CmsError::unsupported(to_string(p.color_space) + " profile without AToB tags");
    }
}

Result<PcsSide> pcs_to_device(const Profile& p, RenderingIntent intent) {
    if (const auto& tag = pick_tag(p.b_to_a, intent)) {
        PcsSide side{{}, p.pcs_is_lab};
        // The encode is placed in front of the LUT stages because the LUT takes 0..1 values.
        side.stages.reserve(tag->stages.size() + 1);
        if (!p.pcs_is_lab)
            side.stages.push_back(Stage::make(StageKind::XyzEncode));
        else if (tag->kind == LutKind::Lut16)
            side.stages.push_back(Stage::make(StageKind::LabEncodeV2));
        else
            side.stages.push_back(Stage::make(StageKind::LabEncode));
        side.stages.insert(side.stages.end(), tag->stages.begin(), tag->stages.end());
        return side;
    }
    switch (p.color_space.kind) {
        case ColorSpaceKind::Xyz: return PcsSide{{Stage::make(StageKind::XyzEncode)}, false};
        case ColorSpaceKind::Lab: return PcsSide{{Stage::make(StageKind::LabEncode)}, true};
        case ColorSpaceKind::Rgb: {
            if (!p.colorants || !p.rgb_trc) return CmsError::unsupported("RGB profile without matrix/TRC or BToA tags");
            const auto inverse = invert(*p.colorants);
            // A colorant matrix with no inverse cannot be reversed, so the RGB output half fails.
            if (!inverse) return CmsError::invalid("singular colorant matrix");
            const auto& trc = *p.rgb_trc;
            return PcsSide{{matrix_stage(3, 3, std::vector<double>(inverse->begin(), inverse->end())),
                            Stage::make_inverse_curves({trc[0], trc[1], trc[2]})},
                           false};
        }
        case ColorSpaceKind::Gray: {
            if (!p.gray_trc) return CmsError::unsupported("gray profile without kTRC");
            // The 1×3 row reads back L/100 for a Lab PCS, or Y alone for XYZ, before the inverse
            // TRC.
            if (p.pcs_is_lab)
                return PcsSide{{matrix_stage(1, 3, {0.01, 0.0, 0.0}), Stage::make_inverse_curves({*p.gray_trc})}, true};
            return PcsSide{{matrix_stage(1, 3, {0.0, 1.0, 0.0}), Stage::make_inverse_curves({*p.gray_trc})}, false};
        }
        default: return CmsError::unsupported(to_string(p.color_space) + " profile without BToA tags");
    }
}

Result<Pipeline> build_pipeline(const Profile& source, const Profile& destination, RenderingIntent intent,
                                bool black_point_compensation) {
    // Both profiles are checked before either half is built, so an unusable class fails first.
    if (auto r = check_class(source); !r) return r.error();
    if (auto r = check_class(destination); !r) return r.error();
    auto s = device_to_pcs(source, intent);
    if (!s) return std::move(s).error();
    auto d = pcs_to_device(destination, intent);
    if (!d) return std::move(d).error();

    Pipeline pipeline;
    // The output count is not stored; Pipeline::output_channels derives it from the stages.
    pipeline.input_channels = channel_count(source.color_space);
    pipeline.stages = std::move(s->stages);
    const bool source_lab = s->pcs_is_lab;
    const bool destination_lab = d->pcs_is_lab;
    bool scaled = false;

    if (intent == RenderingIntent::AbsoluteColorimetric) {
        const Xyz ws = absolute_white(source);
        const Xyz wd = absolute_white(destination);
        if (!positive_finite(ws) || !positive_finite(wd))
            return CmsError::invalid("absolute colorimetric needs a positive media white point (source " +
                                     format_white(ws) + ", destination " + format_white(wd) + ")");
        // The scale is the source white over the destination white per channel. For example, white
        // Y 0.9 over 1.0 gives 0.9, and a factor within 1e-6 of 1 on every channel skips the
        // stage.
        const std::array<double, 3> k = {ws[0] / wd[0], ws[1] / wd[1], ws[2] / wd[2]};
        if (std::fabs(k[0] - 1) >= 1e-6 || std::fabs(k[1] - 1) >= 1e-6 || std::fabs(k[2] - 1) >= 1e-6) {
            append_scaling(pipeline.stages, source_lab, destination_lab, k, {0.0, 0.0, 0.0});
            scaled = true;
        }
    } else if (black_point_compensation) {
        // Both black points are found with the same intent before any stage is added.
        const auto ys = detect_black_point(source, intent);
        if (!ys) return ys.error();
        const auto yd = detect_black_point(destination, intent);
        if (!yd) return yd.error();
        if (std::fabs(*ys - *yd) >= 1e-6) {
            std::array<double, 3> scale{}, offset{};
            for (int i = 0; i < 3; ++i) {
                const double w = kD50[std::size_t(i)];
                // The w terms cancel to (1 − yd)/(1 − ys), and the offset keeps white fixed, since
                // scale·w + (1 − scale)·w = w. Source black ys·w maps to yd·w. For example, ys
                // 0.02 and yd 0.05 give a scale of about 0.9694.
                scale[std::size_t(i)] = (w - *yd * w) / (w - *ys * w);
                offset[std::size_t(i)] = (1 - scale[std::size_t(i)]) * w;
            }
            append_scaling(pipeline.stages, source_lab, destination_lab, scale, offset);
            scaled = true;
        }
    }
    // append_scaling already switches between the PCS kinds, so the plain XYZ↔Lab stage is added
    // only when no scaling was added. Two Lab halves or two XYZ halves need nothing.
    if (!scaled) {
        if (!source_lab && destination_lab)
            pipeline.stages.push_back(Stage::make(StageKind::XyzToLab));
        else if (source_lab && !destination_lab)
            pipeline.stages.push_back(Stage::make(StageKind::LabToXyz));
    }
    // The destination stages are moved, not copied, since d is not used again.
    pipeline.stages.insert(pipeline.stages.end(), std::make_move_iterator(d->stages.begin()),
                           std::make_move_iterator(d->stages.end()));
    return pipeline;
}

}  // namespace cms
