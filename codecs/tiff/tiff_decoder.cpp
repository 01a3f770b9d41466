// TIFF input through libtiff. Chunky 8-bit, 16-bit and float images are read
// sample for sample, so that their depth and layout survive for the
// acceptance check; everything else (palette, YCbCr, bilevel, planar, ...)
// goes through libtiff's RGBA conversion.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"
#include "codecs/tiff/tiff_memory.h"

namespace codecs {
namespace {

// Colour channels come from the photometric tag; alpha and premultiplication come only from the
// first extra-sample type.
struct Layout {
    int color_channels = 0;
    bool alpha = false;
    bool premultiplied = false;
};

// Tag values of the directory; width, height and photometric are read strictly, the others with
// libtiff's defaults. extra_types points into storage that libtiff owns.
struct Fields {
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 1, bits = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    std::uint16_t sample_format = SAMPLEFORMAT_UINT;
    std::uint16_t extra_count = 0;
    const std::uint16_t* extra_types = nullptr;
};

// Any count other than 1 or 4 maps to RGB or RGBA.
ChannelLayout layout_for(int color_channels, bool alpha) {
    switch (color_channels) {
        case 1: return alpha ? ChannelLayout::GrayAlpha : ChannelLayout::Gray;
        case 4: return alpha ? ChannelLayout::CmykAlpha : ChannelLayout::Cmyk;
        default: return alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb;
    }
}

// Every photometric other than the gray pair and Separated, including palette and YCbCr, counts as
// 3 colour channels.
int color_channels_of(std::uint16_t photometric) {
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: return 1;
        case PHOTOMETRIC_SEPARATED: return 4;
        default: return 3;
    }
}

// Only the first extra sample is examined. With EXTRASAMPLES = {unspecified, associated alpha} the
// image has no alpha, and copy_region later drops both extras.
Layout layout_of(const Fields& f) {
    Layout l;
    l.color_channels = color_channels_of(f.photometric);
    if (f.extra_count > 0 && f.extra_types) {
        const auto first = f.extra_types[0];
        l.alpha = first == EXTRASAMPLE_ASSOCALPHA || first == EXTRASAMPLE_UNASSALPHA;
        l.premultiplied = first == EXTRASAMPLE_ASSOCALPHA;
    }
    return l;
}

// Allows 8- or 16-bit unsigned or 32-bit float samples, gray, RGB or CMYK photometric, contiguous
// planes, and enough samples for the colour channels plus alpha. For example, 16-bit RGB with 4
// samples and alpha needs 3 + 1 <= 4 and passes; 1-bit, palette or planar images do not.
bool can_read_directly(const Fields& f, const Layout& l) {
    const bool depth_ok = ((f.bits == 8 || f.bits == 16) &&
                           (f.sample_format == SAMPLEFORMAT_UINT || f.sample_format == SAMPLEFORMAT_VOID)) ||
                          (f.bits == 32 && f.sample_format == SAMPLEFORMAT_IEEEFP);
    const bool photometric_ok = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_RGB ||
                                (f.photometric == PHOTOMETRIC_SEPARATED && f.samples >= 4);
    return depth_ok && photometric_ok && f.planar == PLANARCONFIG_CONTIG &&
           f.samples >= l.color_channels + (l.alpha ? 1 : 0);
}

// Expects 8-bit interleaved pixels with alpha last. Each colour becomes round(c × 255 / a), capped
// at 255: c = 64 and a = 128 give (16320 + 64) / 128 = 128. Zero alpha zeroes the colours, and a
// trailing partial pixel is left untouched.
void unpremultiply(std::vector<std::uint8_t>& pixels, int channels) {
    for (std::size_t i = 0; i + std::size_t(channels) <= pixels.size(); i += std::size_t(channels)) {
        const unsigned a = pixels[i + std::size_t(channels) - 1];
        for (int c = 0; c + 1 < channels; ++c) {
            auto& v = pixels[i + std::size_t(c)];
            v = a == 0 ? 0 : std::uint8_t(std::min(255u, (v * 255u + a / 2) / a));
        }
    }
}

// Copies one decoded strip or tile region, keeping the colour channels and
// alpha of every pixel and dropping other extra samples.
void copy_region(const std::uint8_t* src, std::size_t src_row_bytes, std::size_t src_pixel_bytes, std::uint8_t* dst,
                 std::size_t dst_row_bytes, std::size_t dst_pixel_bytes, std::uint32_t columns, std::uint32_t rows) {
    // When the pixel sizes differ, only the first dst_pixel_bytes of each source pixel are kept.
    // This works because colour and alpha lead the samples: 8-bit RGBA with one more extra sample
    // goes from 5 bytes to 4.
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t* s = src + y * src_row_bytes;
        std::uint8_t* d = dst + y * dst_row_bytes;
        if (src_pixel_bytes == dst_pixel_bytes) {
            std::memcpy(d, s, std::size_t(columns) * dst_pixel_bytes);
        } else {
            for (std::uint32_t x = 0; x < columns; ++x)
                std::memcpy(d + x * dst_pixel_bytes, s + x * src_pixel_bytes, dst_pixel_bytes);
        }
    }
}

// Expects image.pixels already sized and image.layout set by the caller; sample_bytes is 1, 2 or
// 4.
std::optional<ImageError> read_direct(TIFF* tif, tiff::MemoryFile& file, const Fields& f, const DecodeLimits& limits,
                                      DecodedImage& image) {
    const std::size_t sample_bytes = f.bits / 8;
    const std::size_t src_pixel = sample_bytes * f.samples;
    const std::size_t dst_pixel = sample_bytes * std::size_t(channel_count(image.layout));
    const std::size_t dst_row = image.row_bytes();
    auto failed = [&] {
        return ImageError::malformed("TIFF",
                                     file.last_error.empty() ? "cannot decode the image data" : file.last_error);
    };
    // The strip or tile buffer counts against the memory limit too.
    const std::uint64_t budget = limits.max_bytes - std::min<std::uint64_t>(limits.max_bytes, image.pixels.size());
    // A single strip or tile may use only what remains of max_bytes after the image buffer.
    auto over_budget = [&](std::uint64_t bytes) {
        return ImageError::limit_exceeded("a TIFF strip or tile of " + std::to_string(bytes) +
                                          " bytes exceeds the decoding memory");
    };

    // Tiles are read one at a time. Edge tiles are decoded at full size, but only the part inside
    // the image is copied: with width 100 and tile width 64, the tile at x = 64 copies 36 columns.
    if (TIFFIsTiled(tif)) {
        std::uint32_t tile_w = 0, tile_h = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_w);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_h);
        const tmsize_t tile_size = TIFFTileSize(tif);
        // The tile buffer must hold tile_w × tile_h whole pixels, or copy_region would read past
        // it at the source stride tile_w × src_pixel.
        if (tile_w == 0 || tile_h == 0 || tile_size <= 0 ||
            std::uint64_t(tile_size) < std::uint64_t(tile_w) * tile_h * src_pixel)
            return failed();
        if (std::uint64_t(tile_size) > budget) return over_budget(std::uint64_t(tile_size));
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_size));
        for (std::uint32_t y = 0; y < f.height; y += tile_h) {
            for (std::uint32_t x = 0; x < f.width; x += tile_w) {
                if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) return failed();
                const std::uint32_t columns = std::min(tile_w, f.width - x);
                const std::uint32_t rows = std::min(tile_h, f.height - y);
                copy_region(tile.data(), tile_w * src_pixel, src_pixel,
                            image.pixels.data() + y * dst_row + x * dst_pixel, dst_row, dst_pixel, columns, rows);
            }
        }
        return std::nullopt;
    }

    // If the tag is absent the whole image is one strip. Clamping keeps a zero or huge
    // RowsPerStrip usable: height 10 with 4294967295 gives one strip of 10 rows.
    std::uint32_t rows_per_strip = f.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::clamp<std::uint32_t>(rows_per_strip, 1, f.height);
    const std::size_t src_row = f.width * src_pixel;
    // The decoded row must be exactly width × samples × sample bytes, or the strip layout would
    // not match the buffer.
    if (std::uint64_t(TIFFScanlineSize64(tif)) != src_row) return failed();
    if (std::uint64_t(src_row) * rows_per_strip > budget) return over_budget(std::uint64_t(src_row) * rows_per_strip);
    std::vector<std::uint8_t> strip(src_row * rows_per_strip);
    // The last strip may be shorter: height 10 with 4 rows per strip reads rows 0, 4 and 8, with
    // 4, 4 and 2 rows.
    for (std::uint32_t y = 0; y < f.height; y += rows_per_strip) {
        const std::uint32_t rows = std::min(rows_per_strip, f.height - y);
        // TIFFComputeStrip turns the first row into a strip index. Exactly the rows wanted are
        // requested, and a shorter read counts as failure.
        const tmsize_t got =
            TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), strip.data(), tmsize_t(src_row * rows));
        if (got < tmsize_t(src_row * rows)) return failed();
        copy_region(strip.data(), src_row, src_pixel, image.pixels.data() + y * dst_row, dst_row, dst_pixel, f.width,
                    rows);
    }
    return std::nullopt;
}

// Handles every image the direct path refuses. The output is always 8-bit Gray, GrayAlpha, Rgb or
// Rgba, so CMYK ends up as RGB here.
std::optional<ImageError> read_through_rgba(TIFF* tif, tiff::MemoryFile& file, const Fields& f, const Layout& l,
                                            const DecodeLimits& limits, DecodedImage& image) {
    // TIFFRGBAImageOK writes its reason into this buffer, which is sized as libtiff's
    // error-message buffers are.
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why)) return ImageError::io("TIFF", std::string("unsupported: ") + why);
    // Checked at 4 bytes per pixel, the size of the raster, before it is allocated.
    if (auto error = check_limits(f.width, f.height, 4, limits)) return *error;
    std::vector<std::uint32_t> raster(std::size_t(f.width) * f.height);
    if (!TIFFReadRGBAImageOriented(tif, f.width, f.height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return ImageError::malformed("TIFF",
                                     file.last_error.empty() ? "cannot decode the image data" : file.last_error);
    const bool gray = l.color_channels == 1;
    image.sample_type = SampleType::U8;
    // Gray input keeps only the red component of the converted pixel.
    image.layout = gray ? layout_for(1, l.alpha) : layout_for(3, l.alpha);
    const int channels = channel_count(image.layout);
    image.pixels.resize(raster.size() * std::size_t(channels));
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t abgr : raster) {
        const std::uint8_t rgba[4] = {std::uint8_t(TIFFGetR(abgr)), std::uint8_t(TIFFGetG(abgr)),
                                      std::uint8_t(TIFFGetB(abgr)), std::uint8_t(TIFFGetA(abgr))};
        if (gray) {
            *out++ = rgba[0];
            if (l.alpha) *out++ = rgba[3];
        } else {
            // channels is 3 or 4, so R, G, B and, with alpha, A are copied in that order.
            for (int c = 0; c < channels; ++c) *out++ = rgba[c];
        }
    }
    // libtiff hands alpha over premultiplied in every case.
    if (l.alpha) unpremultiply(image.pixels, channels);
    return std::nullopt;
}

}  // namespace

// Opens the first directory, reads its fields, then decodes either sample for sample or through
// the RGBA raster, and finally attaches any ICC profile.
Result<DecodedImage> decode_tiff(FileBytes bytes, const DecodeLimits& limits) {
    tiff::MemoryFile file{bytes, 0, {}};
    // Directories and tag arrays need a little memory even under tiny limits.
    constexpr std::uint64_t kMetadataFloor = 16u << 20;
    // Caps each libtiff allocation at max_bytes, but never below 16 MiB.
    tiff::TiffHandle tif = tiff::open_memory_tiff(file, std::max(limits.max_bytes, kMetadataFloor));
    if (!tif) return ImageError::malformed("TIFF", file.last_error);

    Fields f;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &f.width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &f.height))
        return ImageError::malformed("TIFF", "image size missing");
    if (f.width == 0 || f.height == 0) return ImageError::malformed("TIFF", "empty image");
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &f.sample_format);
    // EXTRASAMPLES yields a count and an array pointer; with the default the count is zero.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &f.extra_count, &f.extra_types);
    // A missing photometric is guessed from the sample count: 3 or more means RGB, otherwise
    // MinIsBlack.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &f.photometric))
        f.photometric = f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    const Layout l = layout_of(f);

    DecodedImage image;
    image.width = f.width;
    image.height = f.height;
    if (can_read_directly(f, l)) {
        // 32 bits can only mean float here, because can_read_directly allows no other 32-bit
        // format.
        image.sample_type = f.bits == 8 ? SampleType::U8 : f.bits == 16 ? SampleType::U16 : SampleType::F32;
        image.layout = layout_for(l.color_channels, l.alpha);
        // Counts only the kept channels; 16-bit RGBA is 4 × 2 = 8 bytes, whatever extras the file
        // stores.
        const std::uint64_t pixel_bytes = std::uint64_t(channel_count(image.layout)) * (f.bits / 8);
        if (auto error = check_limits(f.width, f.height, pixel_bytes, limits)) return *error;
        image.pixels.resize(image.row_bytes() * image.height);
        if (auto error = read_direct(tif.get(), file, f, limits, image)) return *error;
        // Only 8-bit premultiplied alpha is converted; 16-bit and float images keep associated
        // alpha as stored.
        if (l.alpha && l.premultiplied && image.sample_type == SampleType::U8)
            unpremultiply(image.pixels, channel_count(image.layout));
    } else if (auto error = read_through_rgba(tif.get(), file, f, l, limits, image)) {
        return *error;
    }

    std::uint32_t icc_size = 0;
    void* icc = nullptr;
    // The profile is copied into the image, so it outlives the handle; a null pointer or zero size
    // yields no profile.
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &icc_size, &icc) && icc && icc_size > 0) {
        const auto* p = static_cast<const std::uint8_t*>(icc);
        image.icc.emplace(p, p + icc_size);
    }
    return image;
}

}  // namespace codecs
