// Writes the seed corpus of the image-input fuzzer from the test fixtures:
// `codecs_fuzz_seeds <folder>`.

#include <cstdio>
#include <string>

#include "tests/support/image_fixtures.h"

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted; otherwise the usage line is printed
    // and the exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace fixtures;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const Bytes srgb = srgb_icc();
    Bytes rgba = gradient(6, 5, 4);
    // Each alpha byte is set to its index times 9, wrapping modulo 256, so the RGBA seeds carry
    // varied transparency.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = std::uint8_t(i * 9);
    // One small file per format and variant the decoders handle: PNG colour types, a 16-bit depth,
    // interlacing and palette alpha, plus embedded, gray and corrupt ICC profiles. There are also
    // baseline, progressive, gray and CMYK JPEG, TIFF with compression 5 and 8 (LZW and Deflate),
    // tiles, CMYK and 16 bits, lossless and lossy WebP, GIF transparency and interlacing, and BMP
    // with and without alpha.
    const std::pair<const char*, Bytes> seeds[] = {
        {"rgb.png", png({.width = 6, .height = 5, .icc = srgb})},
        {"rgba.png", png({.width = 6, .height = 5, .color = PngColor::Rgba, .pixels = rgba})},
        {"interlaced.png", png({.width = 9, .height = 9, .interlaced = true})},
        {"palette.png",
         png({.width = 6, .height = 5, .color = PngColor::Palette, .palette_alpha = Bytes{0, 128, 255}})},
        {"gray16.png", png({.width = 6, .height = 5, .color = PngColor::Gray, .bit_depth = 16})},
        {"gray-profile.png", png({.width = 6, .height = 5, .icc = gray_icc(), .raw_icc_chunk = true})},
        {"corrupt-profile.png", png({.width = 6, .height = 5, .icc = corrupt_icc(), .raw_icc_chunk = true})},
        {"rgb.jpg", jpeg({.width = 9, .height = 7, .icc = srgb})},
        {"progressive.jpg", jpeg({.width = 17, .height = 9, .progressive = true})},
        {"cmyk.jpg", jpeg({.width = 9, .height = 7, .components = 4})},
        {"gray.jpg", jpeg({.width = 9, .height = 7, .components = 1})},
        {"lzw.tif", tiff({.width = 6, .height = 5, .compression = 5, .icc = srgb})},
        {"rgba-deflate.tif", tiff({.width = 6, .height = 5, .samples = 4, .compression = 8})},
        {"tiled.tif", tiff({.width = 20, .height = 18, .tile = 16u})},
        {"cmyk.tif", tiff({.width = 6, .height = 5, .samples = 4, .cmyk = true})},
        {"rgb16.tif", tiff({.width = 6, .height = 5, .bits = 16})},
        {"lossless.webp", webp({.width = 6, .height = 5, .alpha = true, .pixels = rgba, .icc = srgb})},
        {"lossy.webp", webp({.width = 6, .height = 5, .lossless = false})},
        {"transparent.gif", gif({.width = 6, .height = 5, .transparent = 1})},
        {"interlaced.gif", gif({.width = 6, .height = 11, .interlaced = true})},
        {"rgb.bmp", bmp(6, 5, 3, gradient(6, 5, 3), srgb)},
        {"rgba.bmp", bmp(6, 5, 4, rgba)},
    };
    // Each seed is written under its name in the folder created above.
    for (const auto& [name, bytes] : seeds) write_bytes(dir / name, bytes);
    return 0;
}
