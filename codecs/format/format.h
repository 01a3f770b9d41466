#pragma once
// Recognising an image file by its leading bytes, never by its name.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace codecs {

// In the order in which the tests are tried; the first match wins.
enum class ImageFormat : std::uint8_t {
    Png,
    Jpeg,
    Tiff,
    WebP,
    Gif,
    Qoi,
    Dds,
    OpenExr,
    RadianceHdr,
    Avif,
    Heif,
    Bmp,
    Ico,
    Pnm,
    Dpx,
    Cineon,
    Fits,
    Xpm,
    Pcx,
    Tga,
};

std::optional<ImageFormat> recognize_format(std::span<const std::uint8_t> leading);

// The name used in reader and writer texts ("PNG", "JPEG", ...).
std::string_view format_name(ImageFormat format);

}  // namespace codecs
