// ZSoft PCX input: run-length scanlines of one to four planes. Palette
// images (1, 2, 4 or 8 bits) come out as RGB, 24-bit as RGB, 32-bit as RGBA.

#include <string>
#include <vector>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

constexpr std::size_t kHeader = 128;
constexpr std::size_t kPalette256 = 769;  // 0x0C then 256 RGB entries, at the end of the file

ImageError malformed(std::string detail) { return ImageError::malformed("PCX", std::move(detail)); }

// The run-length stream expanded into `out`; false when the data ends first.
bool expand(FileBytes data, std::vector<std::uint8_t>& out) {
    std::size_t at = 0, filled = 0;
    while (filled < out.size()) {
        if (at >= data.size()) return false;
        std::uint8_t byte = data[at++];
        std::size_t count = 1;
        if ((byte & 0xC0) == 0xC0) {
            count = byte & 0x3F;
            if (at >= data.size()) return false;
            byte = data[at++];
        }
        count = std::min(count, out.size() - filled);
        std::fill_n(out.begin() + std::ptrdiff_t(filled), count, byte);
        filled += count;
    }
    return true;
}

}  // namespace

Result<DecodedImage> decode_pcx(FileBytes file, const DecodeLimits& limits) {
    const unsigned bits = file[3], planes = file[65];
    const std::uint32_t x_min = le16(file, 4), y_min = le16(file, 6), x_max = le16(file, 8), y_max = le16(file, 10);
    const std::size_t line = le16(file, 66);
    if (x_max < x_min || y_max < y_min) return malformed("bad image bounds");
    const std::uint64_t width = x_max - x_min + 1, height = y_max - y_min + 1;
    const bool truecolor = bits == 8 && planes >= 3;
    const bool with_alpha = truecolor && planes == 4;
    const std::uint64_t raw = std::uint64_t(line) * planes * height;
    const ChannelLayout layout = with_alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb;
    // The expanded rows beside the result.
    const std::uint64_t working = std::uint64_t(planes) * line / width + 1;
    if (auto error = check_limits(width, height, std::uint64_t(channel_count(layout)) + working, limits)) return *error;
    // A run packs at most 63 bytes into two.
    if ((file.size() - kHeader) * 32 < raw) return malformed("pixel data is truncated");
    auto image = new_image("PCX", width, height, SampleType::U8, layout, limits, working);
    if (!image) return image;

    // An 8-bit palette lives at the end; the others in the header.
    const std::uint8_t* palette = file.data() + 16;
    FileBytes data = file.subspan(kHeader);
    const bool palette_at_end = bits == 8 && planes == 1;
    if (palette_at_end) {
        if (file.size() < kHeader + kPalette256 || file[file.size() - kPalette256] != 0x0C)
            return malformed("256-colour palette is missing");
        palette = file.data() + file.size() - kPalette256 + 1;
        data = file.subspan(kHeader, file.size() - kHeader - kPalette256);
    }
    // Two-colour files often leave the header palette empty: black and white.
    static constexpr std::uint8_t kBlackWhite[6] = {0, 0, 0, 255, 255, 255};
    if (bits == 1 && planes == 1 && std::equal(palette, palette + 3, palette + 3)) palette = kBlackWhite;

    std::vector<std::uint8_t> raw_rows(raw);
    if (!expand(data, raw_rows)) return malformed("pixel data is truncated");
    const std::size_t channels = with_alpha ? 4 : 3;
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = raw_rows.data() + y * line * planes;
        std::uint8_t* out = image->pixels.data() + y * width * channels;
        for (std::uint64_t x = 0; x < width; ++x, out += channels) {
            if (truecolor) {
                for (std::size_t c = 0; c < channels; ++c) out[c] = row[c * line + x];
                continue;
            }
            // Palette index: bit planes side by side, or packed pixels in one plane.
            unsigned index = 0;
            for (unsigned p = 0; p < planes; ++p) {
                const std::uint64_t bit = x * bits;
                const unsigned value = (row[p * line + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                index |= value << (p * bits);
            }
            out[0] = palette[3 * index], out[1] = palette[3 * index + 1], out[2] = palette[3 * index + 2];
        }
    }
    return image;
}

}  // namespace codecs
