// DPX input: the first image element, 8-bit or 10-, 12- and 16-bit samples
// (which come out as 16-bit), RGB, RGBA, ABGR or luma, uncompressed.

#include <algorithm>
#include <string>

#include "codecs/dpx/film_samples.h"
#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"

namespace codecs {
namespace {

// Every fixed field read below lies inside the first 2048 bytes, so this one size check covers
// them all.
constexpr std::size_t kHeader = 2048;

ImageError malformed(std::string detail) { return ImageError::malformed("DPX", std::move(detail)); }
ImageError unsupported(std::string detail) { return ImageError::io("DPX", "unsupported " + std::move(detail)); }

// Returns false for depths or methods not handled. The method is ignored for 8- and 16-bit
// samples, and 12-bit samples accept only methods 1 and 2. On false, `packing` may still have been
// assigned, and the caller does not use it.
bool packing_for(unsigned bits, unsigned method, FilmPacking& packing) {
    switch (bits) {
        case 8: packing = FilmPacking::Bytes8; return true;
        case 10:
            packing = method == 0   ? FilmPacking::Packed10
                      : method == 1 ? FilmPacking::Filled10High
                                    : FilmPacking::Filled10Low;
            return method <= 2;
        case 12:
            packing = method == 2 ? FilmPacking::Filled12Low : FilmPacking::Filled12High;
            return method == 1 || method == 2;
        case 16: packing = FilmPacking::Words16; return true;
        default: return false;
    }
}

}  // namespace

Result<DecodedImage> decode_dpx(FileBytes file, const DecodeLimits& limits) {
    if (file.size() < kHeader) return malformed("header is truncated");
    // The byte order comes from the first byte of the magic number: 'S' means big-endian, anything
    // else little-endian.
    const bool big = file[0] == 'S';
    const std::uint32_t width = get32(file, 772, big), height = get32(file, 776, big);
    // The image element count must be nonzero. Only the first element's fields at 772–808 are
    // used.
    if (get16(file, 770, big) == 0) return malformed("no image element");
    const unsigned descriptor = file[800], bits = file[803];
    const unsigned method = get16(file, 804, big), encoding = get16(file, 806, big);
    std::uint32_t data_at = get32(file, 808, big);
    // If the element's data offset is 0 or all ones, the image data offset from the file header at
    // byte 4 is used instead.
    if (data_at == 0 || data_at == 0xFFFFFFFF) data_at = get32(file, 4, big);
    if (encoding != 0) return unsupported("run-length encoded image");

    ChannelLayout layout;
    bool abgr = false;
    switch (descriptor) {
        case 6: layout = ChannelLayout::Gray; break;
        case 50: layout = ChannelLayout::Rgb; break;
        case 51: layout = ChannelLayout::Rgba; break;
        // ABGR is read as four-channel RGBA and then reversed in place once it has been unpacked.
        case 52: layout = ChannelLayout::Rgba, abgr = true; break;
        default: return unsupported("image element descriptor " + std::to_string(descriptor));
    }
    FilmPacking packing;
    if (!packing_for(bits, method, packing))
        return unsupported(std::to_string(bits) + "-bit samples with packing " + std::to_string(method));

    auto image = read_film_image(file, data_at, width, height, layout, packing, big, "DPX", limits);
    if (!image) return image;
    // Reverses the four samples of every pixel by swapping 0 with 3 and 1 with 2, byte by byte so
    // that 8- and 16-bit samples both work. With 2-byte samples, k = 0 swaps bytes 0–1 with 6–7,
    // and k = 2 swaps bytes 2–3 with 4–5.
    if (abgr) {
        const std::size_t sample = bytes_per_sample(image->sample_type);
        for (std::size_t at = 0; at < image->pixels.size(); at += 4 * sample)
            for (std::size_t k = 0; k < 2 * sample; k += sample)
                for (std::size_t j = 0; j < sample; ++j)
                    std::swap(image->pixels[at + k + j], image->pixels[at + 3 * sample - k + j]);
    }
    return image;
}

}  // namespace codecs
