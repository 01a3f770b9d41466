/*
 * Reads a PNG file into an 8-bit RGB or RGBA Picture. read_png opens the file, checks its 8-byte
 * signature, rewinds it and hands it to decode, which drives libpng. libpng reports errors through
 * on_error, which copies the text into the ReadState and longjmps back to the setjmp in decode.
 * Anything that must survive that jump lives in the heap-allocated ReadState rather than in
 * decode's locals. Palette, gray, low-depth and 16-bit images are all converted so the result has
 * 3 or 4 channels.
 */
#include "upscaler/src/PngPicture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velmora::upscale {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Everything the reader changes after setjmp lives here, behind a pointer,
// so that it is well defined when libpng jumps back on an error.
struct ReadState {
    Picture picture;
    std::vector<png_bytep> rows;
    char message[256] = "";
};

// Never returns: png_longjmp jumps back to decode's setjmp. snprintf cuts the message to 255
// characters plus the terminator.
void on_error(png_structp png, png_const_charp text) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end a read.
void on_warning(png_structp, png_const_charp) {}

// Returns false after libpng reported an error into state->message.
bool decode(std::FILE* file, ReadState* state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when on_error jumps back later. Both a failed info allocation and
    // every later libpng error end here, where the read structs are freed.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    // A side longer than kMaxInputSide makes png_read_info fail through on_error.
    png_set_user_limits(png, kMaxInputSide, kMaxInputSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Each side can pass the limit while the area does not. For example, 8192 × 8192 is 2^26
    // pixels, over the 2^25 limit, so it is refused. The product is taken in 64 bits.
    if (std::int64_t(width) * std::int64_t(height) > kMaxInputPixels) {
        std::snprintf(state->message, sizeof state->message, "the picture is too large (%ux%u pixels)", unsigned(width),
                      unsigned(height));
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    // png_error jumps to the setjmp above just as a libpng error would.
    if (channels != 3 && channels != 4) png_error(png, "unexpected channel layout");

    Picture& picture = state->picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.channels = channels;
    picture.pixels.resize(std::size_t(width) * height * std::size_t(channels));
    // The row pointers point into picture.pixels. Resizing pixels after this would leave them
    // dangling.
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = picture.pixels.data() + std::size_t(y) * width * std::size_t(channels);
    // Because interlace handling is on, png_read_image makes every pass itself over these full
    // rows.
    png_read_image(png, state->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

Result<Picture> read_png(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return Error{"cannot open " + path + ": " + std::strerror(errno)};
    unsigned char signature[8] = {};
    const std::size_t got = std::fread(signature, 1, sizeof signature, file.get());
    // A short read is either an I/O error or a file shorter than 8 bytes; errno is reported only
    // for the first.
    if (got != sizeof signature && std::ferror(file.get()))
        return Error{"cannot read " + path + ": " + std::strerror(errno)};
    if (got != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) return Error{path + " is not a PNG file"};
    // decode starts from the beginning, and libpng reads the signature again itself.
    std::rewind(file.get());
    auto state = std::make_unique<ReadState>();
    bool ok = false;
    // A bad_alloc from decode, for example when the pixel buffer is resized, becomes an error
    // here.
    try {
        ok = decode(file.get(), state.get());
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory to read " + path};
    }
    if (!ok) return Error{"cannot read " + path + ": " + state->message};
    return std::move(state->picture);
}

}  // namespace velmora::upscale
