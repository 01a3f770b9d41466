#pragma once
// Colour pipelines: the stage list that takes device values of one profile
// through the profile connection space to device values of another.
//
// PCS values inside a pipeline: XYZ with white Y = 1, Lab relative to D50
// (L 0..100). LUT tags work on 0..1 values, so the builders put explicit
// encode/decode stages beside every LUT.

#include <cstdint>
#include <span>
#include <vector>

#include "cms/result.h"
#include "cms/profile.h"
#include "cms/rendering_intent.h"
#include "cms/stage.h"

namespace cms {

// No more channels than this ever flow between stages.
inline constexpr uint32_t kMaxPipelineChannels = 16;

struct Pipeline {
    std::vector<Stage> stages;
    uint32_t input_channels = 0;

    // input_channels, then each Matrix sets its rows and each Clut its
    // output count. Callers may append stages; this follows them.
    uint32_t output_channels() const;
};

// One half of a conversion: device → PCS or PCS → device.
struct PcsSide {
    std::vector<Stage> stages;
    bool pcs_is_lab = false;
};

Result<PcsSide> device_to_pcs(const Profile& profile, RenderingIntent intent);
Result<PcsSide> pcs_to_device(const Profile& profile, RenderingIntent intent);

// source device → PCS → destination device for the intent, with absolute
// colorimetric white scaling or (other intents, when asked) black point
// compensation between the halves.
Result<Pipeline> build_pipeline(const Profile& source, const Profile& destination, RenderingIntent intent,
                                bool black_point_compensation);

// Luminance Y (0..0.5) of the darkest colour the profile reproduces.
Result<double> detect_black_point(const Profile& profile, RenderingIntent intent);

// Evaluates one pixel. `inputs` holds at least input_channels values and
// `outputs` room for output_channels(); a pipeline without stages copies.
// Never fails; allocates nothing.
void eval_pipeline(const Pipeline& pipeline, std::span<const float> inputs, std::span<float> outputs);

// Applies one stage to the first `channels` values of a work array of
// kMaxPipelineChannels floats; returns the channel count after it.
uint32_t eval_stage(const Stage& stage, float* work, uint32_t channels);

}  // namespace cms
