#include "codecs/image/decode.h"

#include <new>
#include <string>

#include "codecs/format/format.h"
#include "codecs/image/decoders.h"

namespace codecs {

namespace {

Result<DecodedImage> decode_recognized(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    const auto format = recognize_format(file);
    if (!format) return ImageError::unrecognized();
    switch (*format) {
        case ImageFormat::Png: return decode_png(file, limits);
        case ImageFormat::Jpeg: return decode_jpeg(file, limits);
        case ImageFormat::Tiff: return decode_tiff(file, limits);
        case ImageFormat::WebP: return decode_webp(file, limits);
        case ImageFormat::Gif: return decode_gif(file, limits);
        case ImageFormat::Bmp: return decode_bmp(file, limits);
        default: return ImageError::decoder_unavailable(std::string(format_name(*format)));
    }
}

}  // namespace

Result<DecodedImage> decode_image(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    // Within the limits an allocation can still fail on a small machine.
    try {
        return decode_recognized(file, limits);
    } catch (const std::bad_alloc&) {
        return ImageError::limit_exceeded("not enough memory to decode the image");
    }
}

}  // namespace codecs
