#pragma once
// The module that holds the decoders on large libraries for the velink
// executable: its file name beside the executable and its one entry.

#include "codecs/image/library_decoders.h"

namespace codecs {

inline constexpr const char* kLibraryDecoderModule = "velink-decoders.so";
inline constexpr const char* kLibraryDecoderEntry = "velmora_decode_with_library";

using LibraryDecoderEntry = Result<DecodedImage> (*)(ImageFormat, FileBytes, const DecodeLimits&);

}  // namespace codecs
