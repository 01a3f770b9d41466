/*
 * Builds an RGBA PNG as a list of byte ranges. A small head holds the signature and IHDR, then
 * come the IDAT chunks that idat_chunks framed inside its shared block, and a tail holds IEND. The
 * input is checked first, so only deflate faults reach the exception path, which becomes an
 * encode_failed error.
 */
#include "codecs/png/rgba_png_writer.h"

#include <libdeflate.h>

#include <stdexcept>
#include <string>

#include "codecs/output/bands.h"
#include "codecs/png/png_idat.h"

namespace codecs {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG's own limit on either side.
constexpr std::uint32_t kMaxSide = 0x7FFFFFFF;

void put_u32(Bytes& out, std::uint32_t v) {
    // Big-endian, as every PNG integer is.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// Length, type, data, and the CRC of type and data.
void put_chunk(Bytes& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    // The length counts only the data, not the type or the CRC.
    put_u32(out, std::uint32_t(size));
    const std::size_t crc_from = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // The CRC runs over the type and data, starting at crc_from.
    put_u32(out, libdeflate_crc32(0, out.data() + crc_from, size + 4));
}

}  // namespace

Result<EncodedFile> encode_rgba_png(const OutputImage& image, const EncodeOptions& options) {
    if (image.width == 0 || image.height == 0) return ImageError::invalid_image("cannot encode an empty image");
    if (image.layout != ChannelLayout::Rgba)
        return ImageError::invalid_image("an RGBA PNG needs 4-channel RGBA pixels");
    if (image.width > kMaxSide || image.height > kMaxSide)
        return ImageError::encode_failed("PNG", "image dimensions exceed the PNG limit");
    // Without a row source the buffer must hold width × height × 4 bytes. The product is formed in
    // 64 bits, so 65536 × 65536 × 4 does not wrap.
    if (!image.rows && image.pixels.size() < std::uint64_t(image.width) * image.height * 4)
        return ImageError::invalid_image("pixel buffer smaller than " + std::to_string(image.width) + " x " +
                                         std::to_string(image.height) + " RGBA pixels");
    png::IdatChunks idat;
    try {
        idat = png::idat_chunks(image.width, image.height, row_source_of(image, 4), options.png_compression);
    } catch (const std::runtime_error& e) {
        return ImageError::encode_failed("PNG", e.what());
    }

    Bytes head;
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    head.insert(head.end(), kSignature, kSignature + 8);
    Bytes header;
    put_u32(header, image.width);
    put_u32(header, image.height);
    // 8-bit samples, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    for (std::uint8_t b : {8, 6, 0, 0, 0}) header.push_back(b);
    put_chunk(head, "IHDR", header.data(), header.size());
    Bytes tail;
    put_chunk(tail, "IEND", nullptr, 0);

    EncodedFile file;
    file.append(std::move(head));
    // One IDAT per band; readers join them into the one zlib stream.
    for (const auto& chunk : idat.chunks) file.append(chunk, idat.block);
    file.append(std::move(tail));
    return file;
}

}  // namespace codecs
