#include "codecs/image/library_decoders.h"

namespace codecs {

// Programs that link the large libraries anyway call the decoders directly.
Result<DecodedImage> decode_with_library(ImageFormat format, FileBytes file, const DecodeLimits& limits) {
    return decode_with_linked_library(format, file, limits);
}

}  // namespace codecs
