/*
 * Builds image files in memory for tests from recipes: PNG, JPEG, TIFF, still and animated WebP,
 * GIF and BMP, each able to carry an ICC profile. When a recipe gives no pixels, a fixed gradient
 * fills them, so the output is the same on every run. libpng, GIF and libjpeg write into memory,
 * while libtiff writes to a temporary file that is read back and then removed. Every failure
 * throws std::runtime_error with a "fixture: " prefix. Helpers load ICC profiles from system
 * colour folders, read and write files, and create a temporary folder that is removed with its
 * contents.
 */
#include "tests/support/image_fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

namespace fixtures {
namespace {

// Also reached from the libpng setjmp branch, so that libpng errors turn into exceptions.
void fail(const std::string& what) { throw std::runtime_error("fixture: " + what); }

// Little-endian: 0x12345678 goes through put32le as 78 56 34 12, the low half first; put16le keeps
// only the low 16 bits of v.
void put16le(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32le(Bytes& b, std::uint32_t v) {
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}

// A palette image stores one index per pixel, so it counts as one channel like gray.
int png_channels(PngColor c) {
    switch (c) {
        case PngColor::Gray: return 1;
        case PngColor::GrayAlpha: return 2;
        case PngColor::Rgb: return 3;
        case PngColor::Rgba: return 4;
        case PngColor::Palette: return 1;
    }
    return 0;
}

// libpng write callback: appends each chunk of output to the Bytes set as the I/O pointer at 617.
void png_write(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Output goes straight into memory, so a flush has nothing to do.
void png_flush(png_structp) {}

// mkstemps replaces the XXXXXX and leaves the last strlen(suffix) characters alone, so ".tif"
// keeps 4 characters. The file is created, which reserves the name, and its descriptor is closed
// at once because the callers reopen it by path.
std::filesystem::path temp_path(const char* suffix) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fixture-XXXXXX").string() + suffix;
    const int fd = ::mkstemps(pattern.data(), int(std::strlen(suffix)));
    if (fd < 0) fail("mkstemps");
    ::close(fd);
    return pattern;
}

}  // namespace

// Each byte is x*7 + y*13 + c*71 + (x*y)%31, wrapped to 8 bits; for x=1, y=2, c=0 that is 7 + 26 +
// 0 + 2 = 35. The size is computed in size_t, so the product does not wrap in 32 bits.
Bytes gradient(std::uint32_t width, std::uint32_t height, int channels) {
    Bytes out(std::size_t(width) * height * std::size_t(channels));
    std::size_t i = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t c = 0; c < std::uint32_t(channels); ++c)
                out[i++] = std::uint8_t(x * 7 + y * 13 + c * 71 + (x * y) % 31);
    return out;
}

// The same seed always gives the same bytes; each byte is the low 8 bits of one mt19937 draw.
Bytes noise(std::size_t count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(count);
    for (auto& b : out) b = std::uint8_t(rng());
    return out;
}

// row_bytes counts bit_depth/8 bytes per sample: an 8-bit Rgb image 4 wide has 12-byte rows. The
// default pixels are a one-channel gradient row_bytes wide, so they fill every byte of a 16-bit
// image as well.
Bytes png(const PngRecipe& recipe) {
    const int channels = png_channels(recipe.color);
    const std::size_t row_bytes = std::size_t(recipe.width) * std::size_t(channels) * std::size_t(recipe.bit_depth / 8);
    Bytes pixels = recipe.pixels;
    if (pixels.empty()) pixels = gradient(std::uint32_t(row_bytes), recipe.height, 1);
    if (pixels.size() != row_bytes * recipe.height) fail("PNG pixel count");

    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) fail("libpng");
    png_set_write_fn(png, &out, png_write, png_flush);
    // Indexed by the enum's integer value, so PngColor must keep the order Gray, GrayAlpha, Rgb,
    // Rgba, Palette.
    static constexpr int kType[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                    PNG_COLOR_TYPE_RGBA, PNG_COLOR_TYPE_PALETTE};
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bit_depth, kType[int(recipe.color)],
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (recipe.color == PngColor::Palette) {
        // Without a palette in the recipe, the default is 256 gradient RGB entries; a palette
        // whose length is not a multiple of 3 loses its leftover bytes.
        const Bytes entries = recipe.palette_rgb.value_or(gradient(256, 1, 3));
        std::vector<png_color> colors(entries.size() / 3);
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = {entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]};
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
        // One alpha value for each palette entry, from the first entry on.
        if (recipe.palette_alpha)
            png_set_tRNS(png, info, recipe.palette_alpha->data(), int(recipe.palette_alpha->size()), nullptr);
    }
    // libpng writes the profile only when no hand-built chunk is requested; otherwise the block at
    // 640 adds one.
    if (recipe.icc && !recipe.raw_icc_chunk)
        png_set_iCCP(png, info, "icc", PNG_COMPRESSION_TYPE_BASE, recipe.icc->data(), png_uint_32(recipe.icc->size()));
    png_write_info(png, info);
    // With Adam7, png_set_interlace_handling returns the number of passes, and every row is handed
    // to libpng in each pass, which picks the pixels for that pass.
    const int passes = recipe.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < recipe.height; ++y) png_write_row(png, pixels.data() + y * row_bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Builds an iCCP chunk by hand: type, the name "icc" with its NUL, compression method 0, then
    // the profile compressed by zlib at level 9. The length excludes the 4-byte type, the CRC
    // covers the type and the data, and both are written big-endian around the chunk.
    if (recipe.icc && recipe.raw_icc_chunk) {
        uLongf packed_size = compressBound(uLong(recipe.icc->size()));
        Bytes packed(packed_size);
        if (compress2(packed.data(), &packed_size, recipe.icc->data(), uLong(recipe.icc->size()), 9) != Z_OK)
            fail("zlib");
        Bytes chunk = {'i', 'C', 'C', 'P', 'i', 'c', 'c', 0, 0};
        chunk.insert(chunk.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packed_size));
        const std::uint32_t length = std::uint32_t(chunk.size() - 4);
        const std::uint32_t crc = std::uint32_t(crc32(0, chunk.data(), uInt(chunk.size())));
        Bytes framed = {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
                        std::uint8_t(length)};
        framed.insert(framed.end(), chunk.begin(), chunk.end());
        for (int shift = 24; shift >= 0; shift -= 8) framed.push_back(std::uint8_t(crc >> shift));
        // 33 = the 8-byte signature plus IHDR's 25 bytes (4 length, 4 type, 13 data, 4 CRC).
        out.insert(out.begin() + 33, framed.begin(), framed.end());  // after the signature and IHDR
    }
    return out;
}

// Four components are treated as CMYK and inverted before compression; the gradient default uses
// the recipe's component count.
Bytes jpeg(const JpegRecipe& recipe) {
    const std::size_t row_bytes = std::size_t(recipe.width) * std::size_t(recipe.components);
    Bytes pixels = recipe.pixels.empty() ? gradient(recipe.width, recipe.height, recipe.components) : recipe.pixels;
    if (pixels.size() != row_bytes * recipe.height) fail("JPEG pixel count");
    if (recipe.components == 4)
        for (auto& v : pixels) v = std::uint8_t(255 - v);  // Adobe convention: stored inverted

    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets size; the copy at 687 is followed by std::free
    // at 688.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = recipe.width;
    cinfo.image_height = recipe.height;
    cinfo.input_components = recipe.components;
    // One component means grayscale and four mean CMYK; every other count is declared RGB.
    cinfo.in_color_space = recipe.components == 1 ? JCS_GRAYSCALE : recipe.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, recipe.quality, TRUE);
    if (recipe.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The profile goes in after jpeg_start_compress and before the first scanline, which is where
    // libjpeg accepts extra markers.
    if (recipe.icc) jpeg_write_icc_profile(&cinfo, recipe.icc->data(), unsigned(recipe.icc->size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline counts the rows written so far, so each pass of the loop writes the next
        // row.
        JSAMPROW row = pixels.data() + cinfo.next_scanline * row_bytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes tiff(const TiffRecipe& recipe) {
    const std::size_t sample_bytes = std::size_t(recipe.bits / 8);
    const std::size_t row_bytes = std::size_t(recipe.width) * std::size_t(recipe.samples) * sample_bytes;
    Bytes pixels = recipe.pixels.empty() ? gradient(std::uint32_t(row_bytes), recipe.height, 1) : recipe.pixels;
    if (pixels.size() != row_bytes * recipe.height) fail("TIFF pixel count");

    const auto path = temp_path(".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) fail("TIFFOpen");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, recipe.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, recipe.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, recipe.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, recipe.bits);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, recipe.compression);
    // One or two samples mean gray and more mean RGB, unless cmyk is set. A second or fourth
    // sample is declared alpha only outside CMYK.
    const bool gray = recipe.samples <= 2;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 recipe.cmyk ? PHOTOMETRIC_SEPARATED
                 : gray      ? PHOTOMETRIC_MINISBLACK
                             : PHOTOMETRIC_RGB);
    const bool alpha = !recipe.cmyk && (recipe.samples == 2 || recipe.samples == 4);
    if (alpha) {
        // Associated alpha marks colour values as premultiplied; unassociated marks them as
        // independent of alpha.
        const std::uint16_t type = recipe.associated_alpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    if (recipe.icc) TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(recipe.icc->size()), recipe.icc->data());
    // Each tile is zeroed and then filled from the image, so tiles at the right and bottom edges
    // are padded with zeros. Example: width 10 with tile 8 writes tiles at x 0 and 8, and the
    // second holds 2 real columns and 6 zero ones.
    if (recipe.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, *recipe.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, *recipe.tile);
        const std::size_t tile_row = std::size_t(*recipe.tile) * std::size_t(recipe.samples) * sample_bytes;
        const std::size_t pixel_bytes = std::size_t(recipe.samples) * sample_bytes;
        Bytes tile(tile_row * *recipe.tile);
        for (std::uint32_t ty = 0; ty < recipe.height; ty += *recipe.tile)
            for (std::uint32_t tx = 0; tx < recipe.width; tx += *recipe.tile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = ty; y < std::min(recipe.height, ty + *recipe.tile); ++y)
                    for (std::uint32_t x = tx; x < std::min(recipe.width, tx + *recipe.tile); ++x)
                        std::memcpy(&tile[(y - ty) * tile_row + (x - tx) * pixel_bytes],
                                    &pixels[y * row_bytes + x * pixel_bytes], pixel_bytes);
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
    } else {
        // Strips of two rows; the scanlines are written in order, top to bottom.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
        for (std::uint32_t y = 0; y < recipe.height; ++y) TIFFWriteScanline(tif, pixels.data() + y * row_bytes, y, 0);
    }
    TIFFClose(tif);
    // The file libtiff wrote is read into memory and then deleted, so the caller gets only bytes.
    Bytes out = read_bytes(path);
    std::filesystem::remove(path);
    return out;
}

// Lossy encoding uses quality 90. The stride is width times 3 or 4, so any given pixels must be
// packed rows of RGB or RGBA.
Bytes webp(const WebpRecipe& recipe) {
    const int channels = recipe.alpha ? 4 : 3;
    const Bytes pixels = recipe.pixels.empty() ? gradient(recipe.width, recipe.height, channels) : recipe.pixels;
    const int stride = int(recipe.width) * channels;
    std::uint8_t* encoded = nullptr;
    std::size_t size = 0;
    const int w = int(recipe.width), h = int(recipe.height);
    if (recipe.lossless)
        size = recipe.alpha ? WebPEncodeLosslessRGBA(pixels.data(), w, h, stride, &encoded)
                            : WebPEncodeLosslessRGB(pixels.data(), w, h, stride, &encoded);
    else
        size = recipe.alpha ? WebPEncodeRGBA(pixels.data(), w, h, stride, 90, &encoded)
                            : WebPEncodeRGB(pixels.data(), w, h, stride, 90, &encoded);
    if (size == 0) fail("WebP encode");
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    // Without a profile the plain encoded file is returned. With one, WebPMux rebuilds it as an
    // extended file holding an ICCP chunk; the copy flag 1 makes the mux copy both inputs.
    if (!recipe.icc) return out;

    WebPMux* mux = WebPMuxNew();
    const WebPData image{out.data(), out.size()};
    const WebPData icc{recipe.icc->data(), recipe.icc->size()};
    WebPData assembled{nullptr, 0};
    if (WebPMuxSetImage(mux, &image, 1) != WEBP_MUX_OK || WebPMuxSetChunk(mux, "ICCP", &icc, 1) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK)
        fail("WebP mux");
    Bytes with_icc(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return with_icc;
}

// Each frame must be width*height RGBA bytes. Frames start at 0, 100, 200 ms and so on, and the
// closing call with a null picture at the next timestamp gives the last frame 100 ms too. Every
// frame is encoded losslessly.
Bytes animated_webp(std::uint32_t width, std::uint32_t height, const std::vector<Bytes>& frames) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) fail("WebP animation options");
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(int(width), int(height), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const Bytes& frame : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = int(width);
        picture.height = int(height);
        WebPPictureImportRGBA(&picture, frame.data(), int(width) * 4);
        if (!WebPAnimEncoderAdd(encoder, &picture, timestamp, &config)) fail("WebP animation frame");
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data{nullptr, 0};
    if (!WebPAnimEncoderAssemble(encoder, &data)) fail("WebP animation");
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

namespace {
// Returning n tells giflib that every byte was taken.
int gif_write(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}
}  // namespace

// colors is the palette length divided by 3. Default indices cycle through the palette: with 4
// colours the pixels read 0,1,2,3,0,1 and so on in row order.
Bytes gif(const GifRecipe& recipe) {
    const int colors = int(recipe.palette_rgb.size() / 3);
    Bytes indices = recipe.indices;
    if (indices.empty()) {
        indices.resize(std::size_t(recipe.width) * recipe.height);
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % std::size_t(colors));
    }
    Bytes out;
    int error = 0;
    GifFileType* g = EGifOpen(&out, gif_write, &error);
    if (!g) fail("EGifOpen");
    std::vector<GifColorType> entries(static_cast<std::size_t>(colors));
    for (int i = 0; i < colors; ++i)
        entries[std::size_t(i)] = {recipe.palette_rgb[3 * std::size_t(i)], recipe.palette_rgb[3 * std::size_t(i) + 1],
                                   recipe.palette_rgb[3 * std::size_t(i) + 2]};
    ColorMapObject* map = GifMakeMapObject(colors, entries.data());
    // Selects the GIF89a header; the extension blocks below need it.
    EGifSetGifVersion(g, true);
    // Colour resolution 8, background index 0, and the palette becomes the global colour map.
    if (EGifPutScreenDesc(g, int(recipe.width), int(recipe.height), 8, 0, map) == GIF_ERROR) fail("screen");
    if (recipe.icc) {
        // An application extension: the 11-byte identifier, then the profile in sub-blocks of at
        // most 255 bytes; a 600-byte profile goes out as 255, 255 and 90.
        EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(g, 11, "ICCRGBG1012");
        for (std::size_t at = 0; at < recipe.icc->size(); at += 255)
            EGifPutExtensionBlock(g, int(std::min<std::size_t>(255, recipe.icc->size() - at)), recipe.icc->data() + at);
        EGifPutExtensionTrailer(g);
    }
    // A negative index means no transparency. The graphic control extension must come before the
    // image descriptor it applies to.
    if (recipe.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = recipe.transparent;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
    }
    if (EGifPutImageDesc(g, 0, 0, int(recipe.width), int(recipe.height), recipe.interlaced, nullptr) == GIF_ERROR)
        fail("image desc");
    auto put_row = [&](std::uint32_t y) {
        EGifPutLine(g, indices.data() + std::size_t(y) * recipe.width, int(recipe.width));
    };
    if (recipe.interlaced) {
        // GIF interlaced row order: passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2. For 10
        // rows that writes 0,8; then 4; then 2,6; then 1,3,5,7,9.
        static constexpr std::uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::uint32_t y = kStart[pass]; y < recipe.height; y += kStep[pass]) put_row(y);
    } else {
        for (std::uint32_t y = 0; y < recipe.height; ++y) put_row(y);
    }
    // Closing writes the trailer through gif_write; the colour map is freed only afterwards.
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return out;
}

// A 14-byte file header followed by a 124-byte V5 info header. Rows are padded to a multiple of 4
// bytes: 3 pixels of 3 channels take 9 bytes, padded to 12.
Bytes bmp(std::uint32_t width, std::uint32_t height, int channels, const Bytes& pixels,
          const std::optional<Bytes>& icc) {
    const std::size_t row = (std::size_t(width) * std::size_t(channels) + 3) & ~std::size_t(3);
    const std::uint32_t header = 14 + 124;
    const std::uint32_t image_size = std::uint32_t(row * height);
    Bytes b = {'B', 'M'};
    // The file size also counts the profile that is appended after the pixels.
    put32le(b, header + image_size + std::uint32_t(icc ? icc->size() : 0));
    put32le(b, 0);
    put32le(b, header);
    put32le(b, 124);
    put32le(b, width);
    put32le(b, height);  // positive: bottom-up
    put16le(b, 1);
    put16le(b, std::uint32_t(channels * 8));
    // Four-channel images use the BGRA masks at 880 to 883; three-channel images are plain BGR.
    put32le(b, channels == 4 ? 3 : 0);  // BI_BITFIELDS : BI_RGB
    put32le(b, image_size);
    // 2835 pixels per metre in both directions.
    put32le(b, 2835);
    put32le(b, 2835);
    put32le(b, 0);
    put32le(b, 0);
    put32le(b, 0x00FF0000);
    put32le(b, 0x0000FF00);
    put32le(b, 0x000000FF);
    put32le(b, 0xFF000000);
    put32le(b, icc ? 0x4D424544 : 0x73524742);  // 'MBED' : 'sRGB'
    // 36 bytes of colour endpoints and 12 of gamma, all zero.
    b.resize(b.size() + 36 + 12, 0);            // endpoints, gamma
    put32le(b, 4);                              // intent
    // The offset counts from the start of the 124-byte info header, so 124 + image_size points
    // just past the pixel data, where 901 appends the profile.
    put32le(b, icc ? 124 + image_size : 0);     // profile offset from the header
    put32le(b, icc ? std::uint32_t(icc->size()) : 0);
    put32le(b, 0);
    // Bottom-up: the last input row is written first.
    for (std::uint32_t y = height; y-- > 0;) {
        const std::size_t start = b.size();
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * std::size_t(channels)];
            // BMP stores blue, green, red, then alpha for four channels.
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
            if (channels == 4) b.push_back(p[3]);
        }
        // Zero-pads the row to its 4-byte multiple.
        b.resize(start + row, 0);
    }
    if (icc) b.insert(b.end(), icc->begin(), icc->end());
    return b;
}

// Each profile is read from a fixed system path, and read_bytes throws if the file is not there.
Bytes srgb_icc() { return read_bytes("/usr/share/color/icc/sRGB.icc"); }
Bytes gray_icc() { return read_bytes("/usr/share/color/icc/Gray.icc"); }
Bytes cmyk_icc() { return read_bytes("/usr/share/color/icc/ghostscript/default_cmyk.icc"); }

Bytes corrupt_icc() {
    // Seeded noise, so the same 200 bytes on every run.
    Bytes b = noise(200, 7);
    b[0] = 0, b[1] = 0, b[2] = 0, b[3] = 200;  // declared size matches
    std::memcpy(&b[36], "xxxx", 4);            // no "acsp"
    return b;
}

// Reads the whole file as binary; throws if it cannot be opened.
Bytes read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates any existing file; the stream state is checked after the write, so open and write
// failures both throw.
void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) fail("cannot write " + path.string());
}

// mkdtemp replaces the XXXXXX and creates the folder, which the destructor removes.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fail("mkdtemp");
    path_ = pattern;
}

// The error_code form keeps remove_all from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace fixtures
