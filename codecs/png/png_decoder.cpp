// PNG input through libpng. Palette and low-bit gray are expanded to 8 bits,
// transparency chunks to an alpha channel; 16-bit samples stay 16-bit.

#include <png.h>

#include <cstring>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"

namespace codecs {
namespace {

struct Reader {
    FileBytes file;
    std::size_t position = 8;  // the signature was recognised already
    std::string message;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void on_read(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->file.size() - reader->position < length) png_error(png, "file is truncated");
    std::memcpy(out, reader->file.data() + reader->position, length);
    reader->position += length;
}

void on_error(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    reader->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0, height = 0;
    int channels = 0, bit_depth = 0;
    std::size_t row_bytes = 0;
};

// The libpng calls live in these two functions, which hold nothing with a
// destructor: libpng leaves them by longjmp on error.
bool read_header(Reader& r, Header& h) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_sig_bytes(r.png, 8);
    png_read_info(r.png, r.info);
    const int color_type = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (color_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
    if (depth == 16) png_set_swap(r.png);  // machine byte order (little-endian hosts)
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    h.width = png_get_image_width(r.png, r.info);
    h.height = png_get_image_height(r.png, r.info);
    h.channels = png_get_channels(r.png, r.info);
    h.bit_depth = png_get_bit_depth(r.png, r.info);
    h.row_bytes = png_get_rowbytes(r.png, r.info);
    return true;
}

bool read_rows(Reader& r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    return true;
}

// Every pixel is in; a damaged or missing tail (IEND) loses nothing.
void read_tail(Reader& r) {
    if (setjmp(png_jmpbuf(r.png))) return;
    png_read_end(r.png, nullptr);
}

}  // namespace

Result<DecodedImage> decode_png(FileBytes file, const DecodeLimits& limits) {
    Reader r;
    r.file = file;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
    if (!r.png) return ImageError::io("PNG", "cannot create the PNG reader");
    r.info = png_create_info_struct(r.png);
    if (!r.info) return ImageError::io("PNG", "cannot create the PNG reader");
    png_set_read_fn(r.png, &r, on_read);
    // Our own limits apply instead of libpng's built-in million pixels.
    png_set_user_limits(r.png, 0x7FFFFFFF, 0x7FFFFFFF);

    Header h;
    if (!read_header(r, h)) return ImageError::malformed("PNG", r.message);
    const int sample_bytes = h.bit_depth == 16 ? 2 : 1;
    if (auto error = check_limits(h.width, h.height, std::uint64_t(h.channels) * sample_bytes, limits))
        return *error;

    DecodedImage image;
    image.width = h.width;
    image.height = h.height;
    image.sample_type = sample_bytes == 2 ? SampleType::U16 : SampleType::U8;
    switch (h.channels) {
        case 1: image.layout = ChannelLayout::Gray; break;
        case 2: image.layout = ChannelLayout::GrayAlpha; break;
        case 3: image.layout = ChannelLayout::Rgb; break;
        case 4: image.layout = ChannelLayout::Rgba; break;
        default: return ImageError::malformed("PNG", "unexpected channel count");
    }
    if (h.row_bytes != image.row_bytes()) return ImageError::malformed("PNG", "unexpected row size");

    image.pixels.resize(h.row_bytes * h.height);
    std::vector<png_bytep> rows(h.height);
    for (png_uint_32 y = 0; y < h.height; ++y) rows[y] = image.pixels.data() + std::size_t(y) * h.row_bytes;
    if (!read_rows(r, rows.data())) return ImageError::malformed("PNG", r.message);
    read_tail(r);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_length = 0;
    if (png_get_iCCP(r.png, r.info, &name, &compression, &profile, &profile_length) && profile &&
        profile_length > 0)
        image.icc.emplace(profile, profile + profile_length);
    return image;
}

}  // namespace codecs
