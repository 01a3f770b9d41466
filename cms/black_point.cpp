/*
 * Estimates the luminance Y of a profile's black point for a rendering intent. detect_black_point
 * picks one of several routes. XYZ and Lab spaces give a fixed 0, and v4 LUT profiles outside
 * relative colorimetric give the perceptual reference black. Every other profile gets a device
 * colour that eval_y runs through the profile's device-to-PCS stages, and luminance turns the PCS
 * result into Y.
 */
#include <algorithm>

#include "cms/engine_math.h"
#include "cms/pipeline.h"

namespace cms {

namespace {

// ICC v4 perceptual reference medium black.
constexpr double kPerceptualBlackY = 0.0034731;

bool has_a_to_b(const Profile& p) {
    return std::any_of(p.a_to_b.begin(), p.a_to_b.end(), [](const auto& t) { return t.has_value(); });
}

// Y of a PCS value, clamped to 0..0.5.
double luminance(const float* pcs, bool pcs_is_lab) {
    double y;
    if (pcs_is_lab) {
        // Lab L is turned into Y through (L + 16) / 116 and the inverse Lab function.
        y = lab_f_inverse((double(pcs[0]) + 16.0) / 116.0);
    } else {
        y = pcs[1];
    }
    if (!(y > 0.0)) return 0.0;  // also a NaN from a degenerate table
    return std::min(y, 0.5);
}

// At most kMaxPipelineChannels device values are copied into a zeroed buffer, so missing channels
// read as 0 and extra ones are ignored.
double eval_y(const PcsSide& side, uint32_t inputs, const float* device) {
    float in[kMaxPipelineChannels] = {};
    std::copy(device, device + std::min(inputs, kMaxPipelineChannels), in);
    Pipeline p{side.stages, std::min(inputs, kMaxPipelineChannels)};
    float out[kMaxPipelineChannels] = {};
    eval_pipeline(p, in, out);
    return luminance(out, side.pcs_is_lab);
}

}  // namespace

Result<double> detect_black_point(const Profile& profile, RenderingIntent intent) {
    const auto space = profile.color_space.kind;
    if (space == ColorSpaceKind::Xyz || space == ColorSpaceKind::Lab) return 0.0;
    const bool lut_based = has_a_to_b(profile);
    if (lut_based && profile.version_major >= 4 && intent != RenderingIntent::RelativeColorimetric)
        return kPerceptualBlackY;

    // A profile with no device-to-PCS path passes its error back to the caller.
    auto to_pcs = device_to_pcs(profile, intent);
    if (!to_pcs) return std::move(to_pcs).error();
    const uint32_t channels = channel_count(profile.color_space);

    // Gray, RGB and non-LUT profiles take the all-zero device colour as their black.
    float device[kMaxPipelineChannels] = {};
    if (space == ColorSpaceKind::Gray || space == ColorSpaceKind::Rgb || !lut_based)
        return eval_y(*to_pcs, channels, device);

    const auto back_intent =
        intent == RenderingIntent::Saturation ? RenderingIntent::Saturation : RenderingIntent::RelativeColorimetric;
    auto to_device = pcs_to_device(profile, back_intent);
    if (!to_device) {
        // With no PCS-to-device path, every channel at 1.0 is taken as the darkest colour.
        std::fill(device, device + kMaxPipelineChannels, 1.0f);
        return eval_y(*to_pcs, channels, device);
    }
    // The darkest colour the device makes: where Lab black lands.
    Pipeline back{{}, 3};
    // Lab black has to become XYZ first when the device side takes XYZ input.
    if (!to_device->pcs_is_lab) back.stages.push_back(Stage::make(StageKind::LabToXyz));
    back.stages.insert(back.stages.end(), to_device->stages.begin(), to_device->stages.end());
    const float lab_black[3] = {0.0f, 0.0f, 0.0f};
    float darkest[kMaxPipelineChannels] = {};
    eval_pipeline(back, lab_black, darkest);
    return eval_y(*to_pcs, channels, darkest);
}

}  // namespace cms
