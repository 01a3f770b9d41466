// DirectDraw Surface input: the top mip level of the first surface, stored
// uncompressed (any channel masks) or block-compressed as BC1–BC3 (DXT1–DXT5,
// also behind the DX10 header). Compressed surfaces come out as RGBA.

#include <bit>
#include <cstring>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

// kHeader is the 4-byte magic plus the 124-byte header whose size is checked at offset 4. A DX10
// file has 20 more header bytes before its pixels.
constexpr std::size_t kHeader = 128, kDx10Header = 20;
// Bits of the pixel-format flags word read at offset 80.
constexpr std::uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40, kLuminance = 0x20000;

ImageError malformed(std::string detail) { return ImageError::malformed("DDS", std::move(detail)); }
ImageError unsupported(std::string detail) { return ImageError::io("DDS", "unsupported " + std::move(detail)); }

// Packs the first character into the low byte, so the result equals a little-endian read of the
// same four bytes. For "DXT1", 'D' lands in bits 0–7 and '1' in bits 24–31.
constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

enum class Block { Bc1, Bc2, Bc3 };

struct Rgb565 {
    std::uint8_t r, g, b;
};

// Copying the top bits into the freed low bits makes full scale map to 255. Red 31 gives 248 | 7 =
// 255, 0 stays 0, and green 63 gives 252 | 15 = 255.
Rgb565 expand565(std::uint16_t c) {
    // Bit replication, as the common decoders widen 5:6:5.
    const unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    return {std::uint8_t(r << 3 | r >> 2), std::uint8_t(g << 2 | g >> 4), std::uint8_t(b << 3 | b >> 2)};
}

// The colour half of a block into 16 RGBA pixels; BC1 may make one colour
// transparent black.
void color_block(const std::uint8_t* b, bool bc1, std::uint8_t out[16][4]) {
    // Both endpoint colours are stored little-endian in the first four bytes of the colour half.
    const std::uint16_t c0 = std::uint16_t(b[0] | b[1] << 8), c1 = std::uint16_t(b[2] | b[3] << 8);
    const Rgb565 a = expand565(c0), z = expand565(c1);
    std::uint8_t palette[4][4] = {{a.r, a.g, a.b, 255}, {z.r, z.g, z.b, 255}};
    // Truncating weighted average. With weights 2, 1 and divisor 3, red endpoints of 255 and 0
    // give 170.
    auto mix = [&](int wa, int wz, int d, std::uint8_t* p) {
        p[0] = std::uint8_t((wa * a.r + wz * z.r) / d);
        p[1] = std::uint8_t((wa * a.g + wz * z.g) / d);
        p[2] = std::uint8_t((wa * a.b + wz * z.b) / d);
        p[3] = 255;
    };
    // BC2 and BC3 always use four colours. BC1 does too when c0 > c1; otherwise index 2 is the
    // midpoint and index 3 is transparent black, which is how BC1 gets its one-bit alpha.
    if (!bc1 || c0 > c1) {
        mix(2, 1, 3, palette[2]);
        mix(1, 2, 3, palette[3]);
    } else {
        mix(1, 1, 2, palette[2]);
        std::memset(palette[3], 0, 4);
    }
    // Sixteen 2-bit palette indices, pixel 0 in the lowest bits, running row by row through the
    // 4×4 block.
    const std::uint32_t indices =
        std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 | std::uint32_t(b[6]) << 16 | std::uint32_t(b[7]) << 24;
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], palette[(indices >> (2 * i)) & 3], 4);
}

// Explicit 4-bit alpha, two pixels per byte with the low nibble first. Multiplying by 17 stretches
// 0…15 to 0…255, so 15 becomes 255.
void alpha_bc2(const std::uint8_t* b, std::uint8_t out[16][4]) {
    for (int i = 0; i < 16; ++i) out[i][3] = std::uint8_t(((b[i / 2] >> (4 * (i % 2))) & 15) * 17);
}

// Eight-entry alpha palette. When a0 > a1 there are six interpolated steps; otherwise four, plus
// fixed 0 and 255. With a0 = 255 and a1 = 0, entry 2 is 6 × 255 / 7 = 218.
void alpha_bc3(const std::uint8_t* b, std::uint8_t out[16][4]) {
    const unsigned a0 = b[0], a1 = b[1];
    unsigned values[8] = {a0, a1};
    if (a0 > a1) {
        for (unsigned i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (unsigned i = 1; i < 5; ++i) values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        values[6] = 0, values[7] = 255;
    }
    std::uint64_t bits = 0;
    // The 48 index bits in bytes 2–7 hold sixteen 3-bit indices, pixel 0 lowest.
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = std::uint8_t(values[(bits >> (3 * i)) & 7]);
}

Result<DecodedImage> decode_blocks(FileBytes data, std::uint32_t width, std::uint32_t height, Block kind,
                                   bool premultiplied, const DecodeLimits& limits) {
    // BC1 blocks hold only a colour half of 8 bytes. BC2 and BC3 blocks are 16 bytes: alpha in the
    // first 8, colour in the second.
    const std::size_t block_bytes = kind == Block::Bc1 ? 8 : 16;
    // Block counts round up, so a 5-pixel width needs 2 blocks across. The caller has already
    // rejected zero sizes, so `across` is never zero.
    const std::uint64_t across = (std::uint64_t(width) + 3) / 4, down = (std::uint64_t(height) + 3) / 4;
    if (auto error = check_limits(width, height, 4, limits)) return *error;
    // Dividing rather than multiplying across × down × block_bytes keeps the check free of
    // overflow. Limits are checked first, so huge sizes fail as limits before this.
    if (data.size() / block_bytes / across < down) return malformed("pixel data is truncated");
    auto image = new_image("DDS", width, height, SampleType::U8, ChannelLayout::Rgba, limits);
    if (!image) return image;
    std::uint8_t pixels[16][4];
    for (std::uint64_t by = 0; by < down; ++by)
        for (std::uint64_t bx = 0; bx < across; ++bx) {
            const std::uint8_t* b = data.data() + (by * across + bx) * block_bytes;
            // In BC2 and BC3 the colour half follows the alpha half, hence the 8-byte step. Their
            // colour is always decoded in four-colour mode.
            color_block(kind == Block::Bc1 ? b : b + 8, kind == Block::Bc1, pixels);
            if (kind == Block::Bc2) alpha_bc2(b, pixels);
            if (kind == Block::Bc3) alpha_bc3(b, pixels);
            for (unsigned i = 0; i < 16; ++i) {
                const std::uint64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks on the right and bottom edges cover pixels beyond the image when its size
                // is not a multiple of 4. Those pixels are dropped.
                if (x >= width || y >= height) continue;
                std::uint8_t* out = image->pixels.data() + (y * width + x) * 4;
                std::memcpy(out, pixels[i], 4);
                // DXT2 and DXT4 store colour multiplied by alpha, and this divides it back out,
                // clamping at 255. A sample of 64 with alpha 128 becomes 127. Alpha 0 leaves the
                // colour as stored, and alpha 255 needs no change.
                if (premultiplied && out[3] != 0 && out[3] != 255)
                    for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(std::min(255, out[c] * 255 / out[3]));
            }
        }
    return image;
}

struct Masks {
    // For luminance, index 0 is the gray mask and index 3 is still alpha; indices 1 and 2 go
    // unused.
    std::uint32_t channel[4] = {};  // R, G, B, A (or luminance, alpha)
};

// One channel of a packed pixel, scaled from the width of its mask.
std::uint32_t extract(std::uint32_t pixel, std::uint32_t mask, unsigned out_bits) {
    // A channel without a mask reads as full scale, so a missing alpha means opaque.
    if (mask == 0) return (1u << out_bits) - 1;
    const unsigned shift = std::countr_zero(mask), bits = std::popcount(mask);
    const std::uint64_t value = (pixel & mask) >> shift, top = (std::uint64_t(1) << bits) - 1;
    // Rescales from the mask's width to out_bits with rounding. With a 5-bit mask and out_bits 8,
    // 31 gives (31 × 255 + 15) / 31 = 255 and 16 gives 4095 / 31 = 132.
    return std::uint32_t((value * ((1u << out_bits) - 1) + top / 2) / top);
}

Result<DecodedImage> decode_masked(FileBytes data, std::uint32_t width, std::uint32_t height, unsigned bit_count,
                                   bool luminance, bool alpha, const Masks& masks, const DecodeLimits& limits) {
    if (bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
        return unsupported(std::to_string(bit_count) + "-bit pixels");
    const int colors = luminance ? 1 : 3;
    unsigned widest = 0;
    // When c equals colors, the alpha mask at index 3 is used, so gray plus alpha reads channel[0]
    // and channel[3].
    for (int c = 0; c < colors + (alpha ? 1 : 0); ++c) {
        const std::uint32_t mask = masks.channel[c == colors ? 3 : c];
        widest = std::max<unsigned>(widest, std::popcount(mask));
        // A mask is contiguous when its bit count equals the span from its lowest to its highest
        // set bit. 0xF0 has 4 bits and a span of 32 − 24 − 4 = 4, so it passes. 0x101 has 2 bits
        // but a span of 9, so it fails.
        if (mask != 0 && std::popcount(mask) != 32 - std::countl_zero(mask) - std::countr_zero(mask))
            return malformed("channel mask is not contiguous");
    }
    // A single mask wider than 8 bits makes every channel 16-bit, so narrow channels are scaled up
    // to 0…65535 too.
    const bool wide = widest > 8;
    const ChannelLayout layout = luminance ? (alpha ? ChannelLayout::GrayAlpha : ChannelLayout::Gray)
                                           : (alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb);
    const std::size_t pixel_bytes = bit_count / 8;
    if (auto error = check_limits(width, height, std::uint64_t(channel_count(layout)) * (wide ? 2 : 1), limits))
        return *error;
    // Division keeps the check free of overflow. width is nonzero because decode_dds rejects empty
    // images.
    if (data.size() / pixel_bytes / width < height) return malformed("pixel data is truncated");
    auto image = new_image("DDS", width, height, wide ? SampleType::U16 : SampleType::U8, layout, limits);
    if (!image) return image;
    const int channels = channel_count(layout);
    const unsigned out_bits = wide ? 16 : 8;
    for (std::uint64_t i = 0; i < std::uint64_t(width) * height; ++i) {
        std::uint32_t pixel = 0;
        // Each pixel is assembled little-endian from its 1 to 4 bytes before the masks are
        // applied.
        for (std::size_t k = 0; k < pixel_bytes; ++k) pixel |= std::uint32_t(data[i * pixel_bytes + k]) << (8 * k);
        for (int c = 0; c < channels; ++c) {
            const std::uint32_t value = extract(pixel, masks.channel[c == colors ? 3 : c], out_bits);
            if (wide) {
                const std::uint16_t v = std::uint16_t(value);
                // 16-bit samples are stored in the machine's byte order.
                std::memcpy(image->pixels.data() + 2 * (i * channels + c), &v, 2);
            } else {
                image->pixels[i * channels + c] = std::uint8_t(value);
            }
        }
    }
    return image;
}

}  // namespace

Result<DecodedImage> decode_dds(FileBytes file, const DecodeLimits& limits) {
    if (file.size() < kHeader) return malformed("header is truncated");
    // The header must declare itself as 124 bytes and its pixel-format block as 32, or the fixed
    // offsets used below would be wrong.
    if (le32(file, 4) != 124 || le32(file, 76) != 32) return malformed("bad header size");
    // The file stores height before width.
    const std::uint32_t height = le32(file, 12), width = le32(file, 16);
    const std::uint32_t flags = le32(file, 80), code = le32(file, 84), bit_count = le32(file, 88);
    Masks masks;
    for (int c = 0; c < 4; ++c) masks.channel[c] = le32(file, 92 + 4 * c);
    if (width == 0 || height == 0) return malformed("the image has no pixels");

    if (flags & kFourCc) {
        if (code == fourcc("DX10")) {
            if (file.size() < kHeader + kDx10Header) return malformed("header is truncated");
            const FileBytes data = file.subspan(kHeader + kDx10Header);
            // The DXGI format code sits in the first word of the extended header. Each listed pair
            // goes to the decoder its case calls, and any other code is reported by number.
            switch (le32(file, kHeader)) {
                case 71:
                case 72: return decode_blocks(data, width, height, Block::Bc1, false, limits);
                case 74:
                case 75: return decode_blocks(data, width, height, Block::Bc2, false, limits);
                case 77:
                case 78: return decode_blocks(data, width, height, Block::Bc3, false, limits);
                case 28:
                case 29:
                    // These cases supply fixed masks instead of the header's. Here red is in the
                    // low byte. The next pair has red and blue swapped, and the last pair has no
                    // alpha mask, so it yields RGB.
                    return decode_masked(data, width, height, 32, false, true, {{0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
                                         limits);
                case 87:
                case 91:
                    return decode_masked(data, width, height, 32, false, true, {{0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                                         limits);
                case 88:
                case 93:
                    return decode_masked(data, width, height, 32, false, false, {{0xFF0000, 0xFF00, 0xFF, 0}}, limits);
                default: return unsupported("DXGI format " + std::to_string(le32(file, kHeader)));
            }
        }
        // Every DX10 code returns above, so only plain FourCC codes get here, with pixels starting
        // right after the 128 header bytes.
        const FileBytes data = file.subspan(kHeader);
        if (code == fourcc("DXT1")) return decode_blocks(data, width, height, Block::Bc1, false, limits);
        // DXT2 and DXT4 share the BC2 and BC3 block layouts of DXT3 and DXT5 but are read as
        // premultiplied.
        if (code == fourcc("DXT2")) return decode_blocks(data, width, height, Block::Bc2, true, limits);
        if (code == fourcc("DXT3")) return decode_blocks(data, width, height, Block::Bc2, false, limits);
        if (code == fourcc("DXT4")) return decode_blocks(data, width, height, Block::Bc3, true, limits);
        if (code == fourcc("DXT5")) return decode_blocks(data, width, height, Block::Bc3, false, limits);
        return unsupported("compression");
    }
    if (!(flags & (kRgb | kLuminance))) return unsupported("pixel format");
    // Gray is chosen only when the luminance flag is set without the RGB flag. Alpha needs both
    // the alpha-pixels flag and a nonzero alpha mask, so a flagged file without a mask gives an
    // opaque layout without alpha.
    return decode_masked(file.subspan(kHeader), width, height, bit_count, (flags & kLuminance) && !(flags & kRgb),
                         (flags & kAlphaPixels) && masks.channel[3] != 0, masks, limits);
}

}  // namespace codecs
