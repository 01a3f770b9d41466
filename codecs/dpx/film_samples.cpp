/*
 * Unpacks the rows of film scans. film_bits and film_row_bytes describe a packing by its depth and
 * by the word-aligned length of a row of width × channels samples. unpack_film_row turns one such
 * row into 8-bit or scaled 16-bit samples. read_film_image checks limits, then that every row is
 * present, then allocates the image and unpacks row after row from the data offset.
 */
#include "codecs/dpx/film_samples.h"

#include <cstring>

#include "codecs/image/endian.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"

namespace codecs {

unsigned film_bits(FilmPacking packing) {
    switch (packing) {
        case FilmPacking::Bytes8: return 8;
        case FilmPacking::Filled10High:
        case FilmPacking::Filled10Low:
        case FilmPacking::Packed10: return 10;
        case FilmPacking::Filled12High:
        case FilmPacking::Filled12Low: return 12;
        case FilmPacking::Words16: return 16;
    }
    return 0;
}

// For 7 samples: Bytes8 needs 2 words (8 bytes); Filled10 needs 3 words (12); Packed10 needs 70
// bits, so 3 words (12); the 12- and 16-bit packings hold two per word, so 4 words (16).
std::uint64_t film_row_bytes(FilmPacking packing, std::uint64_t samples) {
    std::uint64_t words = 0;
    switch (packing) {
        case FilmPacking::Bytes8: words = (samples + 3) / 4; break;
        case FilmPacking::Filled10High:
        case FilmPacking::Filled10Low: words = (samples + 2) / 3; break;
        case FilmPacking::Packed10: words = (samples * 10 + 31) / 32; break;
        default: words = (samples + 1) / 2; break;
    }
    return words * 4;
}

void unpack_film_row(std::span<const std::uint8_t> row, bool big, FilmPacking packing, std::size_t samples,
                     std::uint8_t* out) {
    if (packing == FilmPacking::Bytes8) {
        // 8-bit samples are copied unchanged; only the deeper packings are rescaled.
        std::memcpy(out, row.data(), samples);
        return;
    }
    const unsigned bits = film_bits(packing);
    const std::uint32_t top = (1u << bits) - 1;
    for (std::size_t i = 0; i < samples; ++i) {
        std::uint32_t value = 0;
        switch (packing) {
            // Filled10High puts sample 0 of each word at bits 22–31, sample 1 at 12–21 and sample
            // 2 at 2–11. Filled10Low shifts each down by 2, to bits 20–29, 10–19 and 0–9.
            case FilmPacking::Filled10High: value = get32(row, 4 * (i / 3), big) >> (22 - 10 * (i % 3)); break;
            case FilmPacking::Filled10Low: value = get32(row, 4 * (i / 3), big) >> (20 - 10 * (i % 3)); break;
            case FilmPacking::Packed10: {
                const std::size_t bit = i * 10, word = bit / 32, shift = bit % 32;
                std::uint64_t pair = get32(row, 4 * word, big);
                // A sample starting past bit 22 runs into the next word, whose bits are added
                // above. Sample 3 starts at bit 30, so its top 8 bits come from word 1.
                if (shift > 22) pair |= std::uint64_t(get32(row, 4 * (word + 1), big)) << 32;
                value = std::uint32_t(pair >> shift);
                break;
            }
            case FilmPacking::Filled12High: value = get16(row, 2 * i, big) >> 4; break;
            case FilmPacking::Filled12Low: value = get16(row, 2 * i, big); break;
            default: value = get16(row, 2 * i, big); break;
        }
        // The mask removes neighbouring samples and pad bits left above the sample after the
        // shift.
        value &= top;
        // Rounded scaling to 0…65535: for 10-bit samples 1023 becomes 65535 and 512 becomes (512 ×
        // 65535 + 511) / 1023 = 32800.
        const std::uint16_t scaled = std::uint16_t((std::uint64_t(value) * 65535 + top / 2) / top);
        std::memcpy(out + 2 * i, &scaled, 2);
    }
}

Result<DecodedImage> read_film_image(std::span<const std::uint8_t> file, std::uint64_t data_at, std::uint32_t width,
                                     std::uint32_t height, ChannelLayout layout, FilmPacking packing, bool big_endian,
                                     const std::string& format, const DecodeLimits& limits) {
    const std::uint64_t channels = std::uint64_t(channel_count(layout));
    const std::uint64_t samples = std::uint64_t(width) * channels;
    const std::uint64_t row = film_row_bytes(packing, samples);
    const SampleType sample = packing == FilmPacking::Bytes8 ? SampleType::U8 : SampleType::U16;
    // Limits are checked before any size arithmetic that depends on the file, and before
    // allocation.
    if (auto error = check_limits(width, height, channels * bytes_per_sample(sample), limits)) return *error;
    // Dividing avoids overflowing row × height. A zero row length means a zero width, so there are
    // no rows to check.
    if (data_at > file.size() || (row != 0 && (file.size() - data_at) / row < height))
        return ImageError::malformed(format, "pixel data is truncated");
    auto image = new_image(format, width, height, sample, layout, limits);
    if (!image) return image;
    for (std::uint64_t y = 0; y < height; ++y)
        unpack_film_row(file.subspan(data_at + y * row, row), big_endian, packing, samples,
                        image->pixels.data() + y * image->row_bytes());
    return image;
}

}  // namespace codecs
