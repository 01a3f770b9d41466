// Kodak Cineon input: one or three channels of 8-bit samples or 10-bit log
// samples filled three to a word (which come out as 16-bit).

#include <string>

#include "codecs/dpx/film_samples.h"
#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"

namespace codecs {
namespace {

// Byte offsets within the 1024-byte header: the channel count is the second byte of the block at
// 192, and per-channel descriptions of 28 bytes each start at 196.
constexpr std::size_t kHeader = 1024, kChannels = 192, kChannelInfo = 196, kChannelInfoSize = 28;

ImageError malformed(std::string detail) { return ImageError::malformed("Cineon", std::move(detail)); }
// Valid but unhandled layouts are reported as I/O errors prefixed "unsupported", which keeps them
// apart from malformed files.
ImageError unsupported(std::string detail) { return ImageError::io("Cineon", "unsupported " + std::move(detail)); }

}  // namespace

// read_film_image takes a single width, height and packing, so every channel must match channel 0
// in bit depth and size.
Result<DecodedImage> decode_cineon(FileBytes file, const DecodeLimits& limits) {
    if (file.size() < kHeader) return malformed("header is truncated");
    // This offset is not checked here. read_film_image rejects it if it lies past the end of the
    // file or leaves too few bytes for the rows.
    const std::uint32_t data_at = be32(file, 4);
    const unsigned channels = file[kChannels + 1];
    if (channels != 1 && channels != 3) return unsupported(std::to_string(channels) + " channels");
    const unsigned bits = file[kChannelInfo + 2];
    const std::uint32_t width = be32(file, kChannelInfo + 4), height = be32(file, kChannelInfo + 8);
    for (unsigned c = 1; c < channels; ++c) {
        const std::size_t at = kChannelInfo + c * kChannelInfoSize;
        if (file[at + 2] != bits || be32(file, at + 4) != width || be32(file, at + 8) != height)
            return unsupported("channels of different sizes");
    }
    // Only interleave 0 is accepted. The packing byte matters only for 10-bit samples, where 5 is
    // the one value read.
    const unsigned interleave = file[680], packing_code = file[681];
    if (interleave != 0) return unsupported("channel interleave " + std::to_string(interleave));
    FilmPacking packing;
    if (bits == 8)
        packing = FilmPacking::Bytes8;
    else if (bits == 10 && packing_code == 5)
        packing = FilmPacking::Filled10High;
    else
        return unsupported(std::to_string(bits) + "-bit samples with packing " + std::to_string(packing_code));

    // Cineon headers and words are always read big-endian here, hence the fixed true.
    return read_film_image(file, data_at, width, height, channels == 3 ? ChannelLayout::Rgb : ChannelLayout::Gray,
                           packing, true, "Cineon", limits);
}

}  // namespace codecs
