#pragma once
// What the chunk list of a PNG tells before any pixel is decoded: how much
// compressed image data there is, and the embedded profile exactly as
// stored (libpng drops profiles it finds unfit for the image; the choice is
// the input's, by one rule for every format).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace codecs {

struct PngChunkFacts {
    std::uint64_t image_data_bytes = 0;            // the IDAT chunks together
    std::optional<std::vector<std::uint8_t>> icc;  // the iCCP profile, inflated
};

// Walks the chunks after the signature; a damaged list just ends the walk.
PngChunkFacts scan_png_chunks(std::span<const std::uint8_t> file);

// The most bytes that `compressed` bytes of zlib data can inflate to.
constexpr std::uint64_t max_inflated_bytes(std::uint64_t compressed) { return compressed * 1032 + 1032; }

}  // namespace codecs
