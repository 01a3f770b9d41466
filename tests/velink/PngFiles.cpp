/*
 * Builds PNG test fixtures with libpng and reads results back. write_png writes the rows from a
 * PngRecipe, and when the recipe carries a profile it splices an iCCP chunk into the finished file
 * by hand. uniform_png makes a recipe of one repeated pixel. read_rgba_png accepts only files
 * whose own format is 8-bit RGBA.
 */
#include "tests/velink/PngFiles.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <png.h>
#include <zlib.h>

#include "tests/velink/VelinkProcess.h"

namespace velink::testing {

namespace {

// Appends v big-endian, the byte order of PNG lengths and CRCs. For example, 0x0102 gives 00 00 01
// 02.
void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void insert_iccp(const std::string& path, const std::string& icc) {
    uLongf packed_size = compressBound(uLong(icc.size()));
    std::string packed(packed_size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(icc.data()),
             uLong(icc.size()));
    packed.resize(packed_size);
    // The chunk type, the profile name "icc" with its terminating zero, and compression method 0,
    // followed by the zlib data.
    const std::string body = std::string("iCCPicc\0\0", 9) + packed;
    std::string chunk;
    // The length field counts only the data, so the 4 type bytes are subtracted, while the CRC
    // below covers type and data together.
    put_u32(chunk, std::uint32_t(body.size() - 4));
    chunk += body;
    put_u32(chunk, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    std::string file = read_file(path);
    // 8 signature bytes plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) place iCCP
    // right after IHDR, ahead of any IDAT.
    file.insert(8 + 25, chunk);  // after the signature and IHDR
    write_file(path, file);
}

}  // namespace

void write_png(const std::string& path, const PngRecipe& recipe) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, f);
    // Indexed by channel count 1 to 4. Entry 0 is never used by a valid recipe.
    static const int kColorType[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                     PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bit_depth, kColorType[recipe.channels],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Bytes per row. For an 8 by 6 RGB picture at 8 bits this is 8 × 3 × 1 = 24.
    const std::size_t row = std::size_t(recipe.width) * recipe.channels * (recipe.bit_depth / 8);
    for (std::uint32_t y = 0; y < recipe.height; ++y) png_write_row(png, recipe.samples.data() + y * row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    // libpng refuses to store a profile that does not match the image (gray,
    // CMYK or corrupt bytes), which are exactly the fixtures wanted here.
    if (recipe.icc) insert_iccp(path, *recipe.icc);
}

// The channel count comes from the pixel's size, so a two-value pixel yields gray+alpha. The pixel
// is repeated width × height times in row order.
PngRecipe uniform_png(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixel) {
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.channels = int(pixel.size());
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        recipe.samples.insert(recipe.samples.end(), pixel.begin(), pixel.end());
    return recipe;
}

RgbaImage read_rgba_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
    // png_image reports the file's own format here, so any gray, palette, RGB-only or 16-bit file
    // is refused rather than converted.
    if (image.format != PNG_FORMAT_RGBA) {
        png_image_free(&image);
        throw std::runtime_error(path + " is not 8-bit RGBA");
    }
    RgbaImage out;
    out.width = image.width;
    out.height = image.height;
    // PNG_IMAGE_SIZE is width × height × 4 for RGBA. A row stride of 0 in the next call means the
    // rows are packed back to back.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return out;
}

}  // namespace velink::testing
