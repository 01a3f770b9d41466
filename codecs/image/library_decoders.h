#pragma once
// The formats whose decoders stand on large libraries: HEIF and AVIF (with
// their video codecs), OpenEXR, FITS (cfitsio, which brings a network
// stack) and XPM (libXpm, which brings X11). Loading those libraries costs
// a run more than the conversion of a small picture, so the velink
// executable keeps these decoders in a module it loads only when such a
// file arrives; everything else links them in as usual.

#include "codecs/format/format.h"
#include "codecs/image/decoders.h"

namespace codecs {

// Whether `format` is decoded through decode_with_library.
constexpr bool needs_large_library(ImageFormat format) {
    return format == ImageFormat::OpenExr || format == ImageFormat::Avif || format == ImageFormat::Heif ||
           format == ImageFormat::Fits || format == ImageFormat::Xpm;
}

// Decodes a file of one of those formats. Defined by whichever of the
// linked or the loaded provider the program is built with.
Result<DecodedImage> decode_with_library(ImageFormat format, FileBytes file, const DecodeLimits& limits);

// The linked decoders themselves; the module calls this too.
Result<DecodedImage> decode_with_linked_library(ImageFormat format, FileBytes file, const DecodeLimits& limits);

}  // namespace codecs
