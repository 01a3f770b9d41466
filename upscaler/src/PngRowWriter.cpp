/*
 * Writes a PNG in three calls, which must come in order. start sets up libpng and writes the
 * header, write_rows appends rows as they are ready, and finish writes the end. State holds the
 * libpng handles and counts rows_left down from the height. That count lets write_rows refuse rows
 * past the height and finish refuse while rows are missing. Each call sets its own setjmp before
 * using libpng, since on_error jumps to the latest one and the buffer from a call that has
 * returned is no longer valid.
 */
#include "upscaler/src/PngRowWriter.h"

#include <png.h>

#include <csetjmp>
#include <string>

namespace velmora::upscale {

struct PngRowWriter::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::size_t row_bytes = 0;
    int rows_left = 0;
    std::string message;

    // Frees whatever start created; info is null if its allocation failed.
    ~State() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

namespace {

void on_error(png_structp png, png_const_charp text) {
    // The message is stored before the jump, so the setjmp branch can report it through
    // write_error.
    static_cast<PngRowWriter::State*>(png_get_error_ptr(png))->message = text;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

Error write_error(const PngRowWriter::State& s) { return Error{"cannot write the PNG: " + s.message}; }

}  // namespace

PngRowWriter::PngRowWriter() : state_(std::make_unique<State>()) {}
PngRowWriter::~PngRowWriter() = default;

Result<void> PngRowWriter::start(std::FILE* file, int width, int height, int channels) {
    State* s = state_.get();
    s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, on_error, on_warning);
    if (!s->png) return Error{"cannot write the PNG: out of memory"};
    s->info = png_create_info_struct(s->png);
    if (!s->info) return Error{"cannot write the PNG: out of memory"};
    // Any libpng error from here to the end of start returns through this point.
    if (setjmp(png_jmpbuf(s->png))) return write_error(*s);
    png_init_io(s->png, file);
    // Level 3: on the largest results level 6 costs seconds more for a few
    // per cent of size, and the file is only a step on the way to print.
    png_set_compression_level(s->png, 3);
    png_set_IHDR(s->png, s->info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s->png, s->info);
    // For example, 1000 pixels of RGBA give 4000 bytes per row.
    s->row_bytes = std::size_t(width) * std::size_t(channels);
    s->rows_left = height;
    return {};
}

Result<void> PngRowWriter::write_rows(const std::uint8_t* rows, int count) {
    State* s = state_.get();
    // Checked before any row is written, so a call that would overrun writes none of its rows.
    if (count > s->rows_left) return Error{"cannot write the PNG: more rows than its height"};
    if (setjmp(png_jmpbuf(s->png))) return write_error(*s);
    // The rows lie back to back in memory, row_bytes apart.
    for (int y = 0; y < count; ++y) png_write_row(s->png, rows + std::size_t(y) * s->row_bytes);
    s->rows_left -= count;
    return {};
}

Result<void> PngRowWriter::finish() {
    State* s = state_.get();
    // Ending with rows left would leave libpng an incomplete image.
    if (s->rows_left != 0) return Error{"cannot write the PNG: rows missing"};
    if (setjmp(png_jmpbuf(s->png))) return write_error(*s);
    png_write_end(s->png, nullptr);
    return {};
}

}  // namespace velmora::upscale
