#include "codecs/png/rgba_png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "codecs/png/png_idat.h"

namespace codecs {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct WriteState {
    Bytes* out;
    std::string message;
};

void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

void on_flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    state->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

int zlib_level(PngCompression compression) {
    switch (compression) {
        case PngCompression::Fast: return Z_BEST_SPEED;
        case PngCompression::Balanced: return Z_DEFAULT_COMPRESSION;
        case PngCompression::Best: return Z_BEST_COMPRESSION;
    }
    return Z_DEFAULT_COMPRESSION;
}

// libpng frames the file (signature, IHDR, chunk lengths and CRCs); the
// image data is filtered and deflated beforehand, in parallel. Nothing with
// a destructor lives in this frame because libpng leaves it by longjmp.
bool frame(const OutputImage& image, std::span<const std::uint8_t> idat, WriteState& state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (!png) {
        state.message = "cannot create the PNG writer";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) state.message = "cannot create the PNG writer";
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &state, on_write, on_flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    constexpr std::size_t kChunk = 1 << 20;
    static const png_byte kIdat[5] = {'I', 'D', 'A', 'T', 0};
    static const png_byte kIend[5] = {'I', 'E', 'N', 'D', 0};
    for (std::size_t at = 0; at < idat.size(); at += kChunk)
        png_write_chunk(png, kIdat, idat.data() + at, std::min(kChunk, idat.size() - at));
    png_write_chunk(png, kIend, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_rgba_png(const OutputImage& image,
                                                  const EncodeOptions& options) {
    if (image.width == 0 || image.height == 0)
        return ImageError::invalid_image("cannot encode an empty image");
    if (image.layout != ChannelLayout::Rgba)
        return ImageError::invalid_image("an RGBA PNG needs 4-channel RGBA pixels");
    if (image.width > PNG_USER_WIDTH_MAX || image.height > PNG_USER_HEIGHT_MAX)
        return ImageError::encode_failed("PNG", "image dimensions exceed the PNG limit");
    if (image.pixels.size() < std::uint64_t(image.width) * image.height * 4)
        return ImageError::invalid_image("pixel buffer smaller than " +
                                         std::to_string(image.width) + " x " +
                                         std::to_string(image.height) + " RGBA pixels");
    const Bytes idat = png::compress_rgba_rows(image.pixels, image.width, image.height,
                                               zlib_level(options.png_compression));
    Bytes out;
    out.reserve(idat.size() + idat.size() / 65536 * 12 + 64);
    WriteState state{&out, {}};
    if (!frame(image, idat, state)) return ImageError::encode_failed("PNG", state.message);
    return out;
}

}  // namespace codecs
