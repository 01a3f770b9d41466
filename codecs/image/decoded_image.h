#pragma once
// An image as a decoder hands it over, before anything is accepted or refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace codecs {

enum class SampleType : std::uint8_t { U8, U16, F32 };

enum class ChannelLayout : std::uint8_t { Gray, GrayAlpha, Rgb, Rgba, Cmyk, CmykAlpha };

constexpr int channel_count(ChannelLayout layout) {
    switch (layout) {
        case ChannelLayout::Gray: return 1;
        case ChannelLayout::GrayAlpha: return 2;
        case ChannelLayout::Rgb: return 3;
        case ChannelLayout::Rgba: return 4;
        case ChannelLayout::Cmyk: return 4;
        case ChannelLayout::CmykAlpha: return 5;
    }
    return 0;
}

constexpr int bytes_per_sample(SampleType type) {
    switch (type) {
        case SampleType::U8: return 1;
        case SampleType::U16: return 2;
        case SampleType::F32: return 4;
    }
    return 0;
}

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SampleType sample_type = SampleType::U8;
    ChannelLayout layout = ChannelLayout::Rgb;
    // Row-major, top row first, channels interleaved, no row padding; wider
    // samples in the machine's byte order. Alpha is straight (not
    // premultiplied). For CMYK, samples are ink amounts (0 = no ink).
    std::vector<std::uint8_t> pixels;
    // The embedded ICC profile exactly as stored, when the file carries one.
    std::optional<std::vector<std::uint8_t>> icc;

    std::size_t row_bytes() const {
        return std::size_t(width) * std::size_t(channel_count(layout)) * std::size_t(bytes_per_sample(sample_type));
    }
};

}  // namespace codecs
