/*
 * Encodes 8-bit RGB or RGBA QImages to PNG with libpng, sending each scanline straight to a
 * QIODevice through a write callback. write validates format, level and dpi, creates the libpng
 * structs with handlers that print nothing, and calls encode. Any libpng error, including a device
 * that takes fewer bytes than offered, longjmps back into encode, which returns false. write then
 * frees both structs.
 */
#include "Velmora/platform/PngWriter.h"

#include <QIODevice>

#include <cmath>
#include <png.h>

namespace velmora {

namespace {

// A short write raises png_error, which reaches quietError and jumps back out of encode.
void writeToDevice(png_structp png, png_bytep data, size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "device refused the bytes");
}

// Flushing is left to the device's owner.
void flushNothing(png_structp) {}

// libpng reports through these; the caller turns a failure into its own error.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: a libpng error returns here by
// longjmp.
bool encode(png_structp png, png_infop info, const QImage& picture, const PngWriter::Settings& settings) {
    if (setjmp(png_jmpbuf(png))) return false;
    // RGB888 and RGBX8888 are both written as colour type RGB; RGBX's padding byte is stripped
    // below.
    const bool alpha = picture.format() == QImage::Format_RGBA8888;
    const bool filler = picture.format() == QImage::Format_RGBX8888;
    png_set_compression_level(png, settings.level);
    // Large IDAT chunks: fewer chunk headers and CRC restarts on big prints.
    png_set_compression_buffer_size(png, 1 << 20);
    if (!settings.filtered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!settings.iccProfile.isEmpty())
        png_set_iCCP(png, info, "sRGB", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(settings.iccProfile.constData()),
                     png_uint_32(settings.iccProfile.size()));
    if (settings.dpi) {
        // Dots per inch to per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
        const auto perMetre = png_uint_32(std::lround(*settings.dpi / 0.0254));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    // Tells libpng each row carries a fourth, unused byte to drop.
    if (filler) png_set_filler(png, 0, PNG_FILLER_AFTER);
    // Scanlines go to libpng as they are, with no copy of the image.
    for (int y = 0; y < picture.height(); ++y) png_write_row(png, picture.constScanLine(y));
    png_write_end(png, info);
    return true;
}

}  // namespace

bool PngWriter::write(const QImage& picture, QIODevice& device, const Settings& settings) {
    if (picture.format() != QImage::Format_RGBA8888 && picture.format() != QImage::Format_RGB888 &&
        picture.format() != QImage::Format_RGBX8888)
        return false;
    if (picture.isNull() || settings.level < 0 || settings.level > 9) return false;
    if (settings.dpi && !(std::isfinite(*settings.dpi) && *settings.dpi > 0)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &device, writeToDevice, flushNothing);
    const bool written = encode(png, info, picture, settings);
    // Frees both structs whether encode finished or jumped out.
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // namespace velmora
