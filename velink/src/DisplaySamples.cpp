/*
 * Turns decoded samples into 8-bit display bytes. The constructor works out the layout once: its
 * colour channel count, whether it has alpha, and whether float colour is linear light. row() then
 * reads each sample, rescales it by its type, and sends it to the colour or alpha output.
 */
#include "velink/src/DisplaySamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velink {
namespace {

using codecs::ChannelLayout;
using codecs::SampleType;

std::uint8_t byte_of_fraction(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Rounds to nearest, for example 0.5 gives int(127.5 + 0.5) = 128.
    return std::uint8_t(int(v * 255.0f + 0.5f));
}

float srgb_encoded(float linear) {
    if (!(linear > 0.0f)) return 0.0f;
    if (linear <= 0.0031308f) return 12.92f * linear;
    // Values below the breakpoint take the linear toe of the sRGB curve; values above 1 are
    // clamped before the power curve, so they give 1.055 − 0.055 = 1.
    return 1.055f * std::pow(std::min(linear, 1.0f), 1.0f / 2.4f) - 0.055f;
}

}  // namespace

DisplaySamples::DisplaySamples(const codecs::DecodedImage& image) : image_(image) {
    const ChannelLayout layout = image.layout;
    // Any layout other than the gray and CMYK ones counts as three colour channels.
    colour_ = layout == ChannelLayout::Gray || layout == ChannelLayout::GrayAlpha   ? 1
              : layout == ChannelLayout::Cmyk || layout == ChannelLayout::CmykAlpha ? 4
                                                                                    : 3;
    alpha_ = layout == ChannelLayout::GrayAlpha || layout == ChannelLayout::Rgba || layout == ChannelLayout::CmykAlpha;
    // Only gray or RGB float samples are treated as linear light.
    linear_colour_ = image.sample_type == SampleType::F32 && colour_ != 4;
}

void DisplaySamples::row(std::uint32_t y, std::uint8_t* colour, std::uint8_t* alpha) const {
    const int channels = codecs::channel_count(image_.layout);
    const std::size_t width = image_.width;
    // Rows are stepped by row_bytes(), while samples inside a row are packed with no gaps.
    const std::uint8_t* src = image_.pixels.data() + image_.row_bytes() * y;
    for (std::size_t x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
            const std::size_t i = x * std::size_t(channels) + std::size_t(c);
            std::uint8_t v = 0;
            switch (image_.sample_type) {
                case SampleType::U8: v = src[i]; break;
                case SampleType::U16: {
                    std::uint16_t s;
                    // memcpy avoids an unaligned read; the sample is taken in host byte order.
                    std::memcpy(&s, src + 2 * i, 2);
                    // Rounds to nearest: 65535 gives 255, and 32768 gives (8355840 + 32767) /
                    // 65535 = 128.
                    v = std::uint8_t((unsigned(s) * 255u + 32767u) / 65535u);
                    break;
                }
                case SampleType::F32: {
                    float s;
                    std::memcpy(&s, src + 4 * i, 4);
                    const bool is_colour = c < colour_;
                    v = byte_of_fraction(is_colour && linear_colour_ ? srgb_encoded(s) : s);
                    break;
                }
            }
            // Any channel past the colour ones is written as the pixel's alpha byte.
            if (c < colour_)
                colour[x * std::size_t(colour_) + std::size_t(c)] = v;
            else
                alpha[x] = v;
        }
        // Without an alpha channel every pixel is opaque.
        if (!alpha_) alpha[x] = 255;
    }
}

}  // namespace velink
