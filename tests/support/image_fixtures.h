#pragma once
// Small image files made by the real libraries (libpng, libjpeg-turbo,
// libtiff, libwebp, giflib) or by hand (BMP), for tests of anything that
// reads images. Everything is built in memory; write_bytes puts it on disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// Deterministic test pictures, row-major, channels interleaved.
Bytes gradient(std::uint32_t width, std::uint32_t height, int channels);
Bytes noise(std::size_t count, std::uint32_t seed);

enum class PngColor { Gray, GrayAlpha, Rgb, Rgba, Palette };

struct PngRecipe {
    std::uint32_t width = 4, height = 3;
    PngColor color = PngColor::Rgb;
    int bit_depth = 8;           // 8 or 16 (16: samples as big-endian pairs in `pixels`)
    Bytes pixels{};              // empty: a gradient of the right size
    std::optional<Bytes> icc{};  // iCCP chunk
    bool interlaced = false;
    std::optional<Bytes> palette_rgb{};    // for Palette: 3 bytes per entry
    std::optional<Bytes> palette_alpha{};  // tRNS for Palette
    // Write the iCCP chunk by hand, for profiles libpng would refuse to
    // write (a gray or corrupt profile in an RGB file).
    bool raw_icc_chunk = false;
};
Bytes png(const PngRecipe& recipe);

struct JpegRecipe {
    std::uint32_t width = 8, height = 8;
    int components = 3;          // 1 gray, 3 RGB (stored YCbCr), 4 CMYK (Adobe, inverted)
    Bytes pixels{};              // empty: a gradient; CMYK given as ink amounts
    std::optional<Bytes> icc{};  // split into APP2 chunks by libjpeg
    int quality = 95;
    bool progressive = false;
};
Bytes jpeg(const JpegRecipe& recipe);

struct TiffRecipe {
    std::uint32_t width = 4, height = 3;
    int samples = 3;    // 1 gray, 2 gray+alpha, 3 RGB, 4 RGBA (or CMYK)
    int bits = 8;       // 8 or 16
    bool cmyk = false;  // samples == 4 as separated CMYK
    bool associated_alpha = false;
    std::uint16_t compression = 1;        // COMPRESSION_NONE, LZW 5, deflate 8, ...
    std::optional<std::uint32_t> tile{};  // tile side (multiple of 16)
    Bytes pixels{};                       // empty: a gradient (native-endian 16-bit)
    std::optional<Bytes> icc{};
};
Bytes tiff(const TiffRecipe& recipe);

struct WebpRecipe {
    std::uint32_t width = 4, height = 3;
    bool alpha = false;
    bool lossless = true;
    Bytes pixels{};              // RGBA or RGB; empty: a gradient
    std::optional<Bytes> icc{};  // ICCP chunk (VP8X container)
};
Bytes webp(const WebpRecipe& recipe);
// A lossless animation of RGBA frames of one size.
Bytes animated_webp(std::uint32_t width, std::uint32_t height, const std::vector<Bytes>& frames);

struct GifRecipe {
    std::uint32_t width = 4, height = 3;
    Bytes indices{};                                                 // one per pixel; empty: i % colours
    Bytes palette_rgb = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};  // power-of-two entries
    int transparent = -1;
    bool interlaced = false;
    std::optional<Bytes> icc{};  // "ICCRGBG1012" application extension
};
Bytes gif(const GifRecipe& recipe);

// Uncompressed bottom-up BMP: 24-bit for 3 channels, 32-bit BITMAPV5 with an
// alpha mask for 4 channels, optionally with an embedded profile.
Bytes bmp(std::uint32_t width, std::uint32_t height, int channels, const Bytes& pixels,
          const std::optional<Bytes>& icc = std::nullopt);

// Profiles shipped by Debian packages (icc-profiles-free, colord-data,
// ghostscript).
Bytes srgb_icc();
Bytes gray_icc();
Bytes cmyk_icc();
Bytes corrupt_icc();  // right size fields, no "acsp"

Bytes read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder below the system temp folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace fixtures
