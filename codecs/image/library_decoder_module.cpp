// The entry of the decoder module. Module and executable are built from the
// same sources with the same compiler, so C++ values cross between them; the
// executable's operator new and delete serve the module's allocations too.

#include <new>

#include "codecs/image/library_decoder_module.h"

extern "C" __attribute__((visibility("default"))) codecs::Result<codecs::DecodedImage>
velmora_decode_with_library(codecs::ImageFormat format, codecs::FileBytes file, const codecs::DecodeLimits& limits) {
    try {
        return codecs::decode_with_linked_library(format, file, limits);
    } catch (const std::bad_alloc&) {
        return codecs::ImageError::limit_exceeded("not enough memory to decode the image");
    }
}
