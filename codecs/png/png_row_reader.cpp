/*
 * Reads a PNG held in memory through libpng's sequential reader. State holds the libpng handles,
 * the read position that on_read advances, and the message that on_error records before it
 * longjmps. open creates the handles, reads the header, sets the expansions, checks the size
 * limits and a bound from the compressed size, and records the resulting layout. read_rows then
 * takes rows in order, and finish reads what follows the image data. Each libpng call sits in a
 * small setjmp function, so an error becomes a false return instead of unwinding through C++
 * objects. Once a read fails, State::failed makes every later read_rows fail with the recorded
 * message.
 */
#include "codecs/png/png_row_reader.h"

#include <png.h>

#include <cstring>

#include "codecs/image/limits.h"
#include "codecs/png/png_chunks.h"

namespace codecs {

struct PngRowReader::State {
    std::span<const std::uint8_t> file;
    // Matches png_set_sig_bytes(8) in read_info.
    std::size_t position = 8;  // the signature was recognised already
    std::string message;
    bool failed = false;
    png_structp png = nullptr;
    png_infop info = nullptr;

    // The info handle is passed only when it was created.
    ~State() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

namespace {

using State = PngRowReader::State;

void on_read(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<State*>(png_get_io_ptr(png));
    // Compares the remaining bytes with length, so position + length is never formed where it
    // could wrap. png_error goes on to on_error, which longjmps to the active setjmp.
    if (s->file.size() - s->position < length) png_error(png, "file is truncated");
    std::memcpy(out, s->file.data() + s->position, length);
    s->position += length;
}

void on_error(png_structp png, png_const_charp message) {
    auto* s = static_cast<State*>(png_get_error_ptr(png));
    // The message is kept before the longjmp, because control never returns here.
    s->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// Warnings are dropped.
void on_warning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0, height = 0;
    int channels = 0, bit_depth = 0, interlace = 0;
    std::size_t row_bytes = 0;
};

// The libpng calls live in these functions, which hold nothing with a
// destructor: libpng leaves them by longjmp on error.
bool read_info(State& s) {
    // setjmp sits in the same function as the libpng call, so the longjmp lands in a frame that is
    // still live and returns false.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_sig_bytes(s.png, 8);
    png_read_info(s.png, s.info);
    return true;
}

bool read_header(State& s, Header& h) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    const int color_type = png_get_color_type(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    // These transforms must be set before png_read_update_info. The values read after it describe
    // the transformed rows, not the stored ones.
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (color_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_swap(s.png);  // machine byte order (little-endian hosts)
    // Makes png_read_image run every pass of an interlaced image.
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    h.width = png_get_image_width(s.png, s.info);
    h.height = png_get_image_height(s.png, s.info);
    h.channels = png_get_channels(s.png, s.info);
    h.bit_depth = png_get_bit_depth(s.png, s.info);
    h.interlace = png_get_interlace_type(s.png, s.info);
    h.row_bytes = png_get_rowbytes(s.png, s.info);
    return true;
}

bool read_row_range(State& s, std::uint8_t* out, std::size_t row_bytes, std::uint32_t count) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    // Rows land back to back in out, row_bytes apart.
    for (std::uint32_t y = 0; y < count; ++y) png_read_row(s.png, out + std::size_t(y) * row_bytes, nullptr);
    return true;
}

bool read_image(State& s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_image(s.png, rows);
    return true;
}

void read_tail(State& s) {
    // Errors here are ignored; the pixels are already in.
    if (setjmp(png_jmpbuf(s.png))) return;
    png_read_end(s.png, nullptr);
}

}  // namespace

PngRowReader::PngRowReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
PngRowReader::~PngRowReader() = default;

Result<std::unique_ptr<PngRowReader>> PngRowReader::open(std::span<const std::uint8_t> file,
                                                         const DecodeLimits& limits) {
    auto s = std::make_unique<State>();
    s->file = file;
    // The State is both the error pointer and the I/O pointer. It owns the handles, so it outlives
    // them.
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s.get(), on_error, on_warning);
    if (!s->png) return ImageError::io("PNG", "cannot create the PNG reader");
    s->info = png_create_info_struct(s->png);
    if (!s->info) return ImageError::io("PNG", "cannot create the PNG reader");
    png_set_read_fn(s->png, s.get(), on_read);
    // Our own limits apply instead of libpng's built-in million pixels.
    png_set_user_limits(s->png, 0x7FFFFFFF, 0x7FFFFFFF);

    // The declared sides are checked before libpng sizes its row buffers for
    // them, the whole size once the expanded layout is known, and then the
    // compressed data, which cannot hold more than a fixed multiple of
    // itself: a short file claiming a huge picture fails here, quickly.
    if (!read_info(*s)) return ImageError::malformed("PNG", s->message);
    const png_uint_32 declared_width = png_get_image_width(s->png, s->info);
    const png_uint_32 declared_height = png_get_image_height(s->png, s->info);
    // Only the sides are checked here, at one byte per pixel, before any expansion is known.
    if (auto error = check_limits(declared_width, declared_height, 1, limits)) return *error;
    // Bits per pixel as stored in the file, before expansion. A 4-bit palette gives 1 × 4 = 4.
    const std::uint64_t stored_bits =
        std::uint64_t(png_get_channels(s->png, s->info)) * png_get_bit_depth(s->png, s->info);

    Header h;
    if (!read_header(*s, h)) return ImageError::malformed("PNG", s->message);
    const int sample_bytes = h.bit_depth == 16 ? 2 : 1;
    // The second check uses the expanded channel count and the sample width.
    if (auto error = check_limits(h.width, h.height, std::uint64_t(h.channels) * sample_bytes, limits)) return *error;
    const PngChunkFacts chunks = scan_png_chunks(file);
    // The stored bytes the declared size needs, rounded up per row and excluding filter bytes. A
    // 4-bit palette 1001 pixels wide needs (4004 + 7) / 8 = 501 bytes per row.
    if (max_inflated_bytes(chunks.image_data_bytes) < (stored_bits * h.width + 7) / 8 * h.height)
        return ImageError::malformed("PNG", "image data too short for the declared size");

    // The constructor is private, hence new rather than make_unique.
    std::unique_ptr<PngRowReader> reader(new PngRowReader(std::move(s)));
    reader->width_ = h.width;
    reader->height_ = h.height;
    reader->sample_type_ = sample_bytes == 2 ? SampleType::U16 : SampleType::U8;
    reader->interlaced_ = h.interlace != PNG_INTERLACE_NONE;
    switch (h.channels) {
        case 1: reader->layout_ = ChannelLayout::Gray; break;
        case 2: reader->layout_ = ChannelLayout::GrayAlpha; break;
        case 3: reader->layout_ = ChannelLayout::Rgb; break;
        case 4: reader->layout_ = ChannelLayout::Rgba; break;
        // The channel count is the one after the transforms.
        default: return ImageError::malformed("PNG", "unexpected channel count");
    }
    reader->row_bytes_ = h.row_bytes;
    const std::size_t expected = std::size_t(h.width) * std::size_t(h.channels) * std::size_t(sample_bytes);
    // Rows must be tightly packed, with no padding after the samples.
    if (h.row_bytes != expected) return ImageError::malformed("PNG", "unexpected row size");

    reader->icc_ = chunks.icc;
    return reader;
}

Result<void> PngRowReader::read_rows(std::uint32_t count, std::uint8_t* out) {
    State& s = *state_;
    // Both checks set failed, so a bad request also makes every later call fail.
    if (!s.failed && count > height_ - rows_read_) {
        s.failed = true;
        s.message = "rows asked for beyond the image";
    }
    // An interlaced image is accepted only as one call, made first, that asks for every row.
    if (!s.failed && interlaced_ && (rows_read_ != 0 || count != height_)) {
        s.failed = true;
        s.message = "an interlaced image is read whole";
    }
    if (!s.failed && count > 0) {
        bool ok;
        if (interlaced_) {
            // libpng needs a pointer to each row, all pointing into out.
            std::vector<png_bytep> rows(count);
            for (std::uint32_t y = 0; y < count; ++y) rows[y] = out + std::size_t(y) * row_bytes_;
            ok = read_image(s, rows.data());
        } else {
            ok = read_row_range(s, out, row_bytes_, count);
        }
        s.failed = !ok;
        if (ok) rows_read_ += count;
    }
    if (s.failed) return ImageError::malformed("PNG", s.message);
    return {};
}

// After a failure libpng's state is not used again.
void PngRowReader::finish() {
    if (!state_->failed) read_tail(*state_);
}

}  // namespace codecs
