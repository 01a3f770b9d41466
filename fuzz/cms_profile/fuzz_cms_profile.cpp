// Parses arbitrary bytes as an ICC profile and, when that succeeds,
// evaluates every curve and CLUT it holds and builds and evaluates
// pipelines with it on either side. Nothing may crash, hang or read
// outside its buffers, whatever the values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "cms/builtin.h"
#include "cms/pipeline.h"
#include "cms/profile.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kProbes[] = {0.0f, 0.3f, 1.0f, -0.5f, 1.5f, kNaN};

void exercise_curve(const cms::Curve& c) {
    volatile double sink = 0;
    for (float x : kProbes) {
        sink = sink + c.eval(x);
        sink = sink + c.eval_inverse(x);
    }
    sink = sink + double(c.is_identity());
    sink = sink + c.tabulate_256()[128];
}

void exercise_clut(const cms::Clut& clut) {
    float in[16], out[16];
    for (float v : kProbes) {
        for (std::size_t k = 0; k < 16; ++k) in[k] = k % 2 ? v : 1.0f - v;
        clut.eval(in, out);
    }
}

void exercise_lut(const cms::LutTag& lut) {
    for (const auto& stage : lut.stages) {
        for (const auto& c : stage.curves) exercise_curve(c);
        if (stage.clut) exercise_clut(*stage.clut);
    }
}

// One intent and black point choice per input (taken from its last byte),
// so that every combination is reached without paying for all of them on
// every run.
void exercise_pipeline(const cms::Profile& src, const cms::Profile& dst, uint8_t choice) {
    const auto intent = cms::RenderingIntent(choice & 3);
    const bool bpc = (choice & 4) != 0;
    auto built = cms::build_pipeline(src, dst, intent, bpc);
    if (!built.ok()) {
        (void)built.error().diagnostic();
        return;
    }
    const cms::Pipeline& p = built.value();
    float in[cms::kMaxPipelineChannels], out[cms::kMaxPipelineChannels];
    for (float v : kProbes) {
        for (std::size_t k = 0; k < cms::kMaxPipelineChannels; ++k) in[k] = k % 2 ? v : 0.5f;
        cms::eval_pipeline(p, std::span<const float>(in, cms::kMaxPipelineChannels),
                           std::span<float>(out, cms::kMaxPipelineChannels));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto parsed = cms::parse_profile(std::span<const uint8_t>(data, size));
    if (!parsed.ok()) {
        (void)parsed.error().diagnostic();
        return 0;
    }
    const cms::Profile& p = parsed.value();
    if (p.rgb_trc)
        for (const auto& c : *p.rgb_trc) exercise_curve(c);
    if (p.gray_trc) exercise_curve(*p.gray_trc);
    for (const auto& lut : p.a_to_b)
        if (lut) exercise_lut(*lut);
    for (const auto& lut : p.b_to_a)
        if (lut) exercise_lut(*lut);

    const cms::Profile& srgb = cms::builtin_profile(cms::BuiltinProfile::Srgb);
    const uint8_t choice = data[size - 1];
    exercise_pipeline(p, p, choice);
    exercise_pipeline(srgb, p, choice);
    exercise_pipeline(p, srgb, uint8_t(choice >> 3));
    return 0;
}
