// QOI input through the reference codec. The codec repeats the last pixel
// where the data runs out, so the chunks are counted first: a cut file is
// malformed, not padded.

extern "C" {
#include <qoi.h>
}

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

constexpr std::size_t kHeader = 14, kEndMarker = 8;

// Whether the chunks before the end marker describe at least `pixels` pixels.
bool chunks_cover(FileBytes file, std::uint64_t pixels) {
    const std::size_t end = file.size() - kEndMarker;
    std::size_t at = kHeader;
    std::uint64_t seen = 0;
    while (seen < pixels) {
        if (at >= end) return false;
        const std::uint8_t op = file[at];
        if (op == 0xFE)
            at += 4, seen += 1;  // RGB
        else if (op == 0xFF)
            at += 5, seen += 1;  // RGBA
        else if ((op & 0xC0) == 0xC0)
            at += 1, seen += (op & 0x3F) + 1;  // run
        else if ((op & 0xC0) == 0x80)
            at += 2, seen += 1;  // luma
        else
            at += 1, seen += 1;  // index, diff
        if (at > end) return false;
    }
    return true;
}

}  // namespace

Result<DecodedImage> decode_qoi(FileBytes file, const DecodeLimits& limits) {
    if (file.size() < kHeader + kEndMarker) return ImageError::malformed("QOI", "file is truncated");
    const std::uint32_t width = be32(file, 4), height = be32(file, 8);
    const int channels = file[12];
    if (channels != 3 && channels != 4) return ImageError::malformed("QOI", "channel count is not 3 or 4");
    if (file[13] > 1) return ImageError::malformed("QOI", "unknown colour space");
    auto image = new_image("QOI", width, height, SampleType::U8,
                           channels == 4 ? ChannelLayout::Rgba : ChannelLayout::Rgb, limits,
                           std::uint64_t(channels));  // the codec's own buffer
    if (!image) return image;
    if (!chunks_cover(file, std::uint64_t(width) * height))
        return ImageError::malformed("QOI", "pixel data is truncated");

    qoi_desc desc{};
    std::unique_ptr<void, decltype(&std::free)> pixels(
        qoi_decode(file.data(), int(std::min<std::size_t>(file.size(), INT32_MAX)), &desc, channels), std::free);
    if (!pixels) return ImageError::malformed("QOI", "cannot decode");
    std::memcpy(image->pixels.data(), pixels.get(), image->pixels.size());
    return image;
}

}  // namespace codecs
