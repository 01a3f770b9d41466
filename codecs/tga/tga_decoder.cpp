// TGA input through stb_image. stb reads zeros past the end of the data, so
// the pixel data is measured against the header first: a cut file is
// malformed, not black at the bottom.

#include <memory>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"
#include "codecs/tga/stb_tga.h"

namespace codecs {
namespace {

// The fixed TGA header length; the image ID (its length in byte 0) and the colour map sit between
// it and the pixel data.
constexpr std::size_t kHeader = 18;

// Whether the run-length packets from `at` hold `pixels` pixels of `bytes` each.
bool packets_cover(FileBytes file, std::size_t at, std::uint64_t pixels, std::size_t bytes) {
    std::uint64_t seen = 0;
    while (seen < pixels) {
        if (at >= file.size()) return false;
        const std::uint8_t packet = file[at++];
        const std::size_t count = (packet & 0x7F) + 1u;
        const std::size_t data = packet & 0x80 ? bytes : count * bytes;
        // `at` is at most the file size here, so the subtraction cannot wrap.
        if (file.size() - at < data) return false;
        at += data;
        seen += count;
    }
    return true;
}

}  // namespace

Result<DecodedImage> decode_tga(FileBytes file, const DecodeLimits& limits) {
    if (file.size() < kHeader) return ImageError::malformed("TGA", "file is truncated");
    const unsigned map_type = file[1], type = file[2], map_bits = file[7], depth = file[16];
    const std::uint32_t width = le16(file, 12), height = le16(file, 14);
    // Colour map entries (offset 5) times bytes per entry, rounded up, counted only for map type
    // 1.
    const std::uint64_t map_bytes = map_type == 1 ? std::uint64_t(le16(file, 5)) * ((map_bits + 7) / 8) : 0;
    const std::uint64_t data_at = kHeader + file[0] + map_bytes;
    // Bits rounded up to bytes, so 15 and 16 bits both take 2.
    const std::size_t pixel_bytes = (depth + 7) / 8;
    if (pixel_bytes == 0) return ImageError::malformed("TGA", "pixel depth is zero");
    // Checked before the coverage test below, so `file.size() - data_at` cannot wrap; the zero
    // check above keeps the division from dividing by zero.
    if (data_at > file.size()) return ImageError::malformed("TGA", "colour map is truncated");
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (width == 0 || height == 0) return ImageError::malformed("TGA", "the image has no pixels");
    // stb's buffer, then ours.
    if (auto error = check_limits(width, height, 8, limits)) return *error;
    // Bit 8 of the type marks run-length data. Raw data needs pixels × pixel_bytes bytes, e.g. 24
    // for a 4 × 2 image at 24 bits.
    const bool covered = type & 8 ? packets_cover(file, std::size_t(data_at), pixels, pixel_bytes)
                                  : (file.size() - data_at) / pixel_bytes >= pixels;
    if (!covered) return ImageError::malformed("TGA", "pixel data is truncated");

    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, decltype(&tga_stb_free)> decoded(
        tga_stb_load(file.data(), int(file.size()), &w, &h, &channels), tga_stb_free);
    if (!decoded) {
        const char* reason = tga_stb_failure();
        return ImageError::malformed("TGA", reason ? reason : "cannot decode");
    }
    static constexpr ChannelLayout kLayouts[] = {ChannelLayout::Gray, ChannelLayout::GrayAlpha, ChannelLayout::Rgb,
                                                 ChannelLayout::Rgba};
    // The channel count indexes kLayouts, so it must stay within 1 to 4, and stb's size must match
    // the header's.
    if (w != int(width) || h != int(height) || channels < 1 || channels > 4)
        return ImageError::malformed("TGA", "unexpected pixel layout");
    auto image = new_image("TGA", width, height, SampleType::U8, kLayouts[channels - 1], limits);
    if (!image) return image;
    // Copies as many bytes as the new image holds.
    std::copy(decoded.get(), decoded.get() + image->pixels.size(), image->pixels.begin());
    return image;
}

}  // namespace codecs
