/*
 * Sends each of the five formats that needs_large_library accepts to its own decoder, the one that
 * decode_with_library forwards to in the directly linked build.
 */
#include <string>

#include "codecs/image/library_decoders.h"

namespace codecs {

Result<DecodedImage> decode_with_linked_library(ImageFormat format, FileBytes file, const DecodeLimits& limits) {
    switch (format) {
        case ImageFormat::OpenExr: return decode_exr(file, limits);
        case ImageFormat::Avif: return decode_avif(file, limits);
        case ImageFormat::Heif: return decode_heif(file, limits);
        case ImageFormat::Fits: return decode_fits(file, limits);
        case ImageFormat::Xpm: return decode_xpm(file, limits);
        // Reached for any format that needs_large_library rejects; the error names that format,
        // and nothing is decoded.
        default: return ImageError::decoder_unavailable(std::string(format_name(format)));
    }
}

}  // namespace codecs
