/*
 * Decodes an image file held in memory. decode_image refuses files over max_bytes, then
 * decode_recognized picks a decoder from the recognized format. Formats that need the large
 * library go to decode_with_library, the others to the built-in decoders, and a recognized format
 * handled by neither gets decoder_unavailable. A std::bad_alloc thrown anywhere below becomes a
 * limit_exceeded error.
 */
#include "codecs/image/decode.h"

#include <new>
#include <string>

#include "codecs/format/format.h"
#include "codecs/image/decoders.h"
#include "codecs/image/library_decoders.h"
#include "codecs/image/limits.h"

namespace codecs {

namespace {

Result<DecodedImage> decode_recognized(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    const auto format = recognize_format(file);
    if (!format) return ImageError::unrecognized();
    // This test runs before the switch, so a format routed to the library never reaches a case
    // there.
    if (needs_large_library(*format)) return decode_with_library(*format, file, limits);
    switch (*format) {
        case ImageFormat::Png: return decode_png(file, limits);
        case ImageFormat::Jpeg: return decode_jpeg(file, limits);
        case ImageFormat::Tiff: return decode_tiff(file, limits);
        case ImageFormat::WebP: return decode_webp(file, limits);
        case ImageFormat::Gif: return decode_gif(file, limits);
        case ImageFormat::Bmp: return decode_bmp(file, limits);
        case ImageFormat::Qoi: return decode_qoi(file, limits);
        case ImageFormat::Dds: return decode_dds(file, limits);
        case ImageFormat::RadianceHdr: return decode_hdr(file, limits);
        case ImageFormat::Ico: return decode_ico(file, limits);
        case ImageFormat::Pnm: return decode_pnm(file, limits);
        case ImageFormat::Dpx: return decode_dpx(file, limits);
        case ImageFormat::Cineon: return decode_cineon(file, limits);
        case ImageFormat::Pcx: return decode_pcx(file, limits);
        case ImageFormat::Tga: return decode_tga(file, limits);
        default: break;
    }
    // Reached for recognized formats that no case handles; the text then reads "<name>: decoder
    // not available".
    return ImageError::decoder_unavailable(std::string(format_name(*format)));
}

}  // namespace

Result<DecodedImage> decode_image(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    // The file itself is part of what decoding holds in memory.
    if (file.size() > limits.max_bytes) return ImageError::limit_exceeded(file_too_large(limits.max_bytes));
    // Within the limits an allocation can still fail on a small machine.
    try {
        // The try covers recognition, the library route and every built-in decoder.
        return decode_recognized(file, limits);
    } catch (const std::bad_alloc&) {
        return ImageError::limit_exceeded("not enough memory to decode the image");
    }
}

}  // namespace codecs
