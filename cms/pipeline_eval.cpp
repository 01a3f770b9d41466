/*
 * Evaluates a pipeline one pixel at a time in a fixed array of kMaxPipelineChannels floats.
 * eval_pipeline copies the inputs in, passes the array through eval_stage for each stage while
 * tracking the channel count, and copies the result out. Most stages rewrite values in place and
 * keep the count, while Matrix and Clut stages overwrite the leading values and set a new count.
 * Shapes that cannot be evaluated call fatal instead of returning an error.
 */
#include <algorithm>
#include <cmath>

#include "cms/engine_math.h"
#include "cms/fatal.h"
#include "cms/pipeline.h"

namespace cms {

namespace {

// Only X and Z of the D50 white are needed because white Y is 1.
constexpr float kD50X = float(kD50[0]);
constexpr float kD50Z = float(kD50[2]);
constexpr float kXyzEncodingMax = 1.999969482421875f;  // 65535 / 32768
constexpr float kLabV2LMax = 100.390625f;              // 65535 / 652.80
constexpr float kLabV2abRange = 255.99609375f;         // 65535 / 256

// Converts using the D50 white with Y = 1. For example, L 100 with a = b = 0 gives fy = 1 and
// returns the D50 white itself.
void lab_to_xyz(float* v) {
    const float fy = (v[0] + 16.0f) / 116.0f;
    const float fx = fy + v[1] / 500.0f;
    const float fz = fy - v[2] / 200.0f;
    v[0] = kD50X * lab_f_inverse(fx);
    v[1] = lab_f_inverse(fy);
    v[2] = kD50Z * lab_f_inverse(fz);
}

void xyz_to_lab(float* v) {
    // Negative XYZ is treated as zero before lab_f.
    const float hx = lab_f(std::max(v[0], 0.0f) / kD50X);
    const float hy = lab_f(std::max(v[1], 0.0f));
    const float hz = lab_f(std::max(v[2], 0.0f) / kD50Z);
    v[0] = 116.0f * hy - 16.0f;
    v[1] = 500.0f * (hx - hy);
    v[2] = 200.0f * (hy - hz);
}

// The shape is checked on every call, because a bad stage would index past the coefficients or the
// work array.
void apply_matrix(const StageMatrix& m, float* work, uint32_t channels) {
    if (m.rows > kMaxPipelineChannels || m.columns > kMaxPipelineChannels || m.offsets.size() < m.rows ||
        m.coefficients.size() < std::size_t(m.rows) * m.columns)
        fatal("matrix stage does not fit the pipeline");
    double in[kMaxPipelineChannels];
    // Columns past the current channels read zeros rather than stale values.
    for (uint32_t c = 0; c < m.columns; ++c) in[c] = c < channels ? double(work[c]) : 0.0;
    for (uint32_t r = 0; r < m.rows; ++r) {
        double sum = m.offsets[r];
        const double* row = m.coefficients.data() + std::size_t(r) * m.columns;
        for (uint32_t c = 0; c < m.columns; ++c) sum += row[c] * in[c];
        work[r] = float(sum);
    }
}

}  // namespace

uint32_t eval_stage(const Stage& stage, float* v, uint32_t channels) {
    switch (stage.kind) {
        case StageKind::Curves: {
            // Curves apply to as many leading channels as there are curves (at most 16),
            // regardless of the current count.
            const std::size_t n = std::min<std::size_t>(stage.curves.size(), kMaxPipelineChannels);
            for (std::size_t i = 0; i < n; ++i) v[i] = float(stage.curves[i].eval(double(v[i])));
            return channels;
        }
        case StageKind::InverseCurves: {
            const std::size_t n = std::min<std::size_t>(stage.curves.size(), kMaxPipelineChannels);
            for (std::size_t i = 0; i < n; ++i) v[i] = float(stage.curves[i].eval_inverse(double(v[i])));
            return channels;
        }
        case StageKind::Matrix: apply_matrix(stage.matrix, v, channels); return stage.matrix.rows;
        case StageKind::Clut: {
            if (!stage.clut) fatal("clut stage without a table");
            // The table writes to a separate buffer, which is then copied back over the leading
            // channels.
            float out[Clut::kMaxChannels];
            stage.clut->eval(v, out);
            const uint32_t n = stage.clut->output_channels();
            std::copy(out, out + n, v);
            return n;
        }
        case StageKind::LabToXyz: lab_to_xyz(v); return channels;
        case StageKind::XyzToLab: xyz_to_lab(v); return channels;
        case StageKind::LabDecode:
            // Maps 0..1 to L 0..100 and to a/b −128..127. For example, a code of 0.5 gives a =
            // −0.5.
            v[0] = 100.0f * v[0];
            v[1] = 255.0f * v[1] - 128.0f;
            v[2] = 255.0f * v[2] - 128.0f;
            return channels;
        case StageKind::LabEncode:
            v[0] = clamp01(v[0] / 100.0f);
            v[1] = clamp01((v[1] + 128.0f) / 255.0f);
            v[2] = clamp01((v[2] + 128.0f) / 255.0f);
            return channels;
        case StageKind::LabDecodeV2:
            // For example, a/b code 0.5 gives 127.998 − 128 ≈ −0.002, and code 1.0 gives L ≈
            // 100.39.
            v[0] = kLabV2LMax * v[0];
            v[1] = kLabV2abRange * v[1] - 128.0f;
            v[2] = kLabV2abRange * v[2] - 128.0f;
            return channels;
        case StageKind::LabEncodeV2:
            v[0] = clamp01(v[0] / kLabV2LMax);
            v[1] = clamp01((v[1] + 128.0f) / kLabV2abRange);
            v[2] = clamp01((v[2] + 128.0f) / kLabV2abRange);
            return channels;
        case StageKind::XyzDecode:
            // Code 1.0 decodes to just under 2. Encoding saturates above that value and clamps
            // negatives to 0.
            for (int i = 0; i < 3; ++i) v[i] = v[i] * kXyzEncodingMax;
            return channels;
        case StageKind::XyzEncode:
            for (int i = 0; i < 3; ++i) v[i] = clamp01(v[i] / kXyzEncodingMax);
            return channels;
        case StageKind::Clamp:
            // Only the current channels are clamped.
            for (uint32_t i = 0; i < channels && i < kMaxPipelineChannels; ++i) v[i] = clamp01(v[i]);
            return channels;
    }
    // Every listed kind returns above; this line only covers values outside them.
    return channels;
}

// Follows the same count rules as eval_stage without evaluating anything. A Clut stage without a
// table leaves the count unchanged here.
uint32_t Pipeline::output_channels() const {
    uint32_t channels = input_channels;
    for (const Stage& s : stages) {
        if (s.kind == StageKind::Matrix)
            channels = s.matrix.rows;
        else if (s.kind == StageKind::Clut && s.clut)
            channels = s.clut->output_channels();
    }
    return channels;
}

void eval_pipeline(const Pipeline& pipeline, std::span<const float> inputs, std::span<float> outputs) {
    // Zeroing the array means matrix columns beyond the inputs read 0.
    float work[kMaxPipelineChannels] = {};
    uint32_t channels = pipeline.input_channels;
    if (channels > kMaxPipelineChannels || inputs.size() < channels) fatal("pipeline inputs do not fit");
    std::copy(inputs.begin(), inputs.begin() + channels, work);
    for (const Stage& stage : pipeline.stages) channels = eval_stage(stage, work, channels);
    // outputs must hold the final count, not the input count.
    if (outputs.size() < channels) fatal("pipeline outputs do not fit");
    std::copy(work, work + channels, outputs.begin());
}

}  // namespace cms
