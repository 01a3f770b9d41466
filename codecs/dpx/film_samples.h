#pragma once
// The sample packings of motion-picture scans (DPX and Cineon): how the
// samples of one image row sit in the file. Every row starts on a 32-bit
// word.

#include <cstdint>
#include <span>
#include <string>

#include "codecs/image/decode.h"

namespace codecs {

enum class FilmPacking {
    Bytes8,        // one byte a sample
    Filled10High,  // three 10-bit samples a word, first at the top, 2 pad bits at the bottom
    Filled10Low,   // the same with the pad bits at the top
    Packed10,      // 10-bit samples back to back, from the low bits of each word
    Filled12High,  // one 12-bit sample in the top of each 16-bit word
    Filled12Low,   // in the bottom
    Words16,       // one 16-bit word a sample
};

// The bit depth the packing holds.
unsigned film_bits(FilmPacking packing);

// Bytes of one row of `samples` samples, padded to whole 32-bit words.
std::uint64_t film_row_bytes(FilmPacking packing, std::uint64_t samples);

// One row unpacked into `out`: bytes for Bytes8, else 16-bit samples scaled
// to 0…65535 in the machine's byte order. `row` holds film_row_bytes bytes.
void unpack_film_row(std::span<const std::uint8_t> row, bool big_endian, FilmPacking packing, std::size_t samples,
                     std::uint8_t* out);

// The image whose rows start at `data_at`: 8-bit for Bytes8, else 16-bit.
// The limits are checked, then that the file holds every row, before the
// pixels are allocated.
Result<DecodedImage> read_film_image(std::span<const std::uint8_t> file, std::uint64_t data_at, std::uint32_t width,
                                     std::uint32_t height, ChannelLayout layout, FilmPacking packing, bool big_endian,
                                     const std::string& format, const DecodeLimits& limits);

}  // namespace codecs
