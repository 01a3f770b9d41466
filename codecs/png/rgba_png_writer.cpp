#include "codecs/png/rgba_png_writer.h"

#include <png.h>
#include <zlib.h>

#include <string>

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

// The libpng part; nothing with a destructor lives in this frame because
// libpng leaves it by longjmp on error.
bool compress(const OutputImage& image, int level, WriteState& state) {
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
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    for (std::uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + std::size_t(y) * row_bytes);
    png_write_end(png, nullptr);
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
    Bytes out;
    out.reserve(std::size_t(image.width) * image.height + 1024);
    WriteState state{&out, {}};
    if (!compress(image, zlib_level(options.png_compression), state))
        return ImageError::encode_failed("PNG", state.message);
    return out;
}

}  // namespace codecs
