// BMP input through stb_image, plus the profile a BITMAPV5HEADER may embed.

#include <stb/stb_image.h>

#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/limits.h"

namespace codecs {
namespace {

// BITMAPV5HEADER: colour space type "MBED" at 14 + 56, then profile offset
// (from the start of the header) at 14 + 112 and size at 14 + 116.
std::optional<std::vector<std::uint8_t>> embedded_profile(FileBytes b) {
    constexpr std::size_t kHeader = 14;
    constexpr std::uint32_t kEmbedded = 0x4D424544;  // 'MBED'
    if (b.size() < kHeader + 124 || le32(b, kHeader) < 124) return std::nullopt;
    if (le32(b, kHeader + 56) != kEmbedded) return std::nullopt;
    const std::uint64_t offset = kHeader + std::uint64_t(le32(b, kHeader + 112));
    const std::uint64_t size = le32(b, kHeader + 116);
    if (size == 0 || offset > b.size() || size > b.size() - offset) return std::nullopt;
    return std::vector<std::uint8_t>(b.begin() + std::ptrdiff_t(offset), b.begin() + std::ptrdiff_t(offset + size));
}

// stb_image reads zeros past the end of the data, so that a cut file would
// print with black rows: the rows the header declares must all be there.
bool pixel_data_complete(FileBytes b) {
    if (b.size() < 30) return false;
    const std::uint32_t header = le32(b, 14);
    std::uint64_t width, height, bits;
    if (header == 12) {
        width = b[18] | b[19] << 8, height = b[20] | b[21] << 8, bits = b[24] | b[25] << 8;
    } else {
        if (b.size() < 34) return false;
        const std::int32_t w = std::int32_t(le32(b, 18)), h = std::int32_t(le32(b, 22));
        width = std::uint64_t(std::max(w, 0));
        height = h < 0 ? std::uint64_t(-std::int64_t(h)) : std::uint64_t(h);
        bits = b[28] | b[29] << 8;
        const std::uint32_t compression = le32(b, 30);
        // Compressed rows have no fixed size; stb refuses those it cannot read.
        if (compression != 0 && compression != 3 && compression != 6) return true;
    }
    const std::uint64_t row = (width * bits + 31) / 32 * 4;
    const std::uint64_t offset = le32(b, 10);
    return offset <= b.size() && (row == 0 || (b.size() - offset) / row >= height);
}

}  // namespace

Result<DecodedImage> decode_bmp(FileBytes file, const DecodeLimits& limits) {
    if (file.size() > std::size_t(INT32_MAX)) return ImageError::limit_exceeded("BMP file larger than 2 GiB");
    int width = 0, height = 0, channels = 0;
    const int length = int(file.size());
    if (!stbi_info_from_memory(file.data(), length, &width, &height, &channels))
        return ImageError::malformed("BMP", stbi_failure_reason() ? stbi_failure_reason() : "invalid header");
    if (auto error = check_limits(std::uint64_t(std::max(width, 0)), std::uint64_t(std::max(height, 0)), 4, limits))
        return *error;
    if (!pixel_data_complete(file)) return ImageError::malformed("BMP", "pixel data is truncated");

    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(file.data(), length, &width, &height, &channels, 0), stbi_image_free);
    if (!pixels) return ImageError::malformed("BMP", stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        return ImageError::malformed("BMP", "unexpected pixel layout");

    DecodedImage image;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.layout = channels == 4 ? ChannelLayout::Rgba : ChannelLayout::Rgb;
    image.pixels.assign(pixels.get(), pixels.get() + image.row_bytes() * image.height);
    image.icc = embedded_profile(file);
    return image;
}

}  // namespace codecs
