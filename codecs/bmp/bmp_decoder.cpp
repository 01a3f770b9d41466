// BMP input through stb_image, plus the profile a BITMAPV5HEADER may embed.

#include <stb/stb_image.h>

#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"

namespace codecs {
namespace {

std::uint32_t le32(FileBytes b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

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
    return std::vector<std::uint8_t>(b.begin() + std::ptrdiff_t(offset),
                                     b.begin() + std::ptrdiff_t(offset + size));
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

    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(file.data(), length, &width, &height, &channels, 0), stbi_image_free);
    if (!pixels)
        return ImageError::malformed("BMP", stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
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
