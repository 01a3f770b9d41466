/*
 * Turns file bytes into a PreparedInput. The path is decode_image under the given limits, then
 * refusal of anything but 8-bit RGB or RGBA. RGB pixels are then taken over as they are, while
 * RGBA is composited over white inside the decoded buffer and its alpha copied out. read_input
 * puts a size-bounded file read in front, and composite_over_white does the same split between
 * separate buffers.
 */
#include "codecs/image/prepared_input.h"

#include <algorithm>

#include "codecs/file/read_file.h"

namespace codecs {

void composite_over_white(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> rgb,
                          std::span<std::uint8_t> alpha) {
    // Only as many pixels as every span can hold are done: 40 RGBA bytes and 27 RGB bytes give
    // min(10, 9) = 9.
    std::size_t pixels = std::min(rgba.size() / 4, rgb.size() / 3);
    // An empty alpha span neither limits the count nor receives anything.
    if (!alpha.empty()) pixels = std::min(pixels, alpha.size());
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t a = rgba[4 * i + 3];
        rgb[3 * i + 0] = over_white(rgba[4 * i + 0], a);
        rgb[3 * i + 1] = over_white(rgba[4 * i + 1], a);
        rgb[3 * i + 2] = over_white(rgba[4 * i + 2], a);
        if (!alpha.empty()) alpha[i] = a;
    }
}

Result<PreparedInput> prepare_input(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    auto decoded = decode_image(file, limits);
    // Decoding errors pass through unchanged.
    if (!decoded) return std::move(decoded).error();
    DecodedImage& image = decoded.value();
    const bool rgb = image.layout == ChannelLayout::Rgb, rgba = image.layout == ChannelLayout::Rgba;
    if (image.sample_type != SampleType::U8 || !(rgb || rgba)) return ImageError::not_rgb8();

    PreparedInput input;
    input.width = image.width;
    input.height = image.height;
    input.icc = std::move(image.icc);
    const std::size_t pixels = std::size_t(image.width) * image.height;
    if (rgb) {
        // The decoded buffer is taken over rather than copied; the resize leaves exactly three
        // bytes per pixel.
        input.rgb = std::move(image.pixels);
        input.rgb.resize(pixels * 3);
        return input;
    }
    // In place: pixel i's three bytes never overtake the four still unread.
    std::vector<std::uint8_t> alpha(pixels);
    std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i < pixels; ++i) {
        // All four bytes are read before any is written. Example: pixel 2 reads bytes 8–11 and
        // writes bytes 6–8, and byte 8 has already been read.
        const std::uint8_t r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2], a = p[4 * i + 3];
        p[3 * i + 0] = over_white(r, a);
        p[3 * i + 1] = over_white(g, a);
        p[3 * i + 2] = over_white(b, a);
        alpha[i] = a;
    }
    // Drops the last quarter of the buffer, which is left over from the four-byte layout.
    image.pixels.resize(pixels * 3);
    input.rgb = std::move(image.pixels);
    input.alpha = std::move(alpha);
    return input;
}

Result<PreparedInput> read_input(const std::filesystem::path& path, const DecodeLimits& limits) {
    // VELMORA_TRY returns a read error early; the same limits bound both the file read and the
    // decoding.
    return prepare_input(VELMORA_TRY(read_file(path, limits.max_bytes)), limits);
}

}  // namespace codecs
