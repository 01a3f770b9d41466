// Parses arbitrary bytes as an ICC profile and, when that succeeds, builds
// pipelines from and to it (and chained through it, like the soft proof),
// detects its black points, compiles the pipelines and converts a small
// picture. Nothing may crash, hang or read outside its buffers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cms/pipeline.h"
#include "cms/profile.h"
#include "cms/transform.h"

namespace {

// Builds an sRGB display profile in code rather than parsing one, so the fixed side of every
// pipeline is the same on every run; the entry point builds it once and keeps it in a static.
cms::Profile make_srgb() {
    cms::Profile p;
    p.version_major = 2;
    p.profile_class = cms::ProfileClass(cms::ProfileClassKind::Display);
    p.color_space = cms::ColorSpace(cms::ColorSpaceKind::Rgb);
    p.colorants =
        cms::Matrix3{0.4360747, 0.3850649, 0.1430804, 0.2225045, 0.7168786, 0.0606169, 0.0139322, 0.0971045, 0.7141733};
    // One parametric curve of type 3 is shared by all three channels.
    const cms::Curve c = cms::Curve::parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0});
    p.rgb_trc = std::array<cms::Curve, 3>{c, c, c};
    return p;
}

// Every byte triple corner, mid-greys and a few odd values.
const std::vector<uint8_t>& picture() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        // Seven levels per channel give 7 × 7 × 7 = 343 pixels, 1029 bytes, built on the first
        // call and reused by every later run.
        const uint8_t levels[] = {0, 1, 37, 128, 200, 254, 255};
        for (uint8_t r : levels)
            for (uint8_t g : levels)
                for (uint8_t bl : levels) b.insert(b.end(), {r, g, bl});
        return b;
    }();
    return bytes;
}

void convert(cms::Pipeline pipeline, cms::ColorSpace src, cms::ColorSpace dst, uint8_t choice) {
    float in[cms::kMaxPipelineChannels] = {}, out[cms::kMaxPipelineChannels];
    // The raw pipeline is evaluated first, with every channel set to the same in-range, boundary
    // or out-of-range value, before it is moved into the compiled transform.
    for (float v : {0.0f, 0.5f, 1.0f, -1.0f, 2.0f}) {
        for (float& x : in) x = v;
        cms::eval_pipeline(pipeline, in, out);
    }
    cms::Transform t = cms::compile_transform(std::move(pipeline));
    // Bit 3 of the choice byte turns on white preservation between the two colour spaces passed
    // in.
    if (choice & 8) cms::preserve_white(t, src, dst);
    // apply_rgb8 is fed 3-byte RGB pixels, so a transform wanting more input channels is not run
    // on the picture.
    if (t.input_channels > 3) return;
    // Bit 4 pads each output pixel by one byte, so a 3-channel output gets stride 4; no output
    // channels and no padding gives 0, which stops here.
    const std::size_t stride = std::size_t(t.output_channels) + (choice & 16 ? 1 : 0);
    if (stride == 0) return;
    const auto& src_bytes = picture();
    // One output pixel per input triple: 343 × stride bytes.
    std::vector<uint8_t> dst_bytes(src_bytes.size() / 3 * stride);
    cms::apply_rgb8(t, src_bytes, dst_bytes, stride);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto parsed = cms::parse_profile(std::span<const uint8_t>(data, size));
    if (!parsed.ok()) return 0;
    const cms::Profile& p = parsed.value();
    static const cms::Profile srgb = make_srgb();
    // The last byte picks the options: bits 0–1 the intent, bit 2 black point compensation, bit 3
    // white preservation, bit 4 padding, bits 5–6 which pipeline is converted.
    const uint8_t choice = data[size - 1];
    const auto intent = cms::RenderingIntent(choice & 3);
    const bool bpc = (choice & 4) != 0;

    // Black point detection runs for all four intents, whatever intent the choice byte picked.
    for (int i = 0; i < 4; ++i) (void)cms::detect_black_point(p, cms::RenderingIntent(i));
    (void)cms::device_to_pcs(p, intent);
    (void)cms::pcs_to_device(p, intent);

    auto to = cms::build_pipeline(srgb, p, intent, bpc);
    auto from = cms::build_pipeline(p, srgb, intent, bpc);
    switch ((choice >> 5) & 3) {
        case 0:
            if (to) convert(std::move(to).value(), srgb.color_space, p.color_space, choice);
            break;
        case 1:
            if (from) convert(std::move(from).value(), p.color_space, srgb.color_space, choice);
            break;
        case 2:
            if (to && from) {  // sRGB → profile → sRGB, as the soft proof chains it
                cms::Pipeline chain = std::move(to).value();
                // The clamp stage sits between the two halves; `from`'s stages are copied after
                // it, so `from` itself is left intact.
                chain.stages.push_back(cms::Stage::make(cms::StageKind::Clamp));
                const cms::Pipeline& back = from.value();
                chain.stages.insert(chain.stages.end(), back.stages.begin(), back.stages.end());
                convert(std::move(chain), srgb.color_space, srgb.color_space, choice);
            }
            break;
        default:
            // Bits 5–6 equal to 3: the profile to itself, built only in this case.
            if (auto self = cms::build_pipeline(p, p, intent, bpc))
                convert(std::move(self).value(), p.color_space, p.color_space, choice);
            break;
    }
    return 0;
}
