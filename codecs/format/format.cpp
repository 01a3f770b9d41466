/*
 * Recognises an image format from a file's leading bytes by trying fixed signatures and small
 * header checks in a fixed order, and returns the first format that matches. Formats with a
 * distinct signature are tested first. PCX and TGA, which have only loose header rules, come last,
 * so they only decide files that nothing earlier claimed. Each test checks the span's length
 * before le16 or be32 read from it, so a short or empty input gives no match instead of a read
 * past its end. format_name maps each format to the word used in messages.
 */
#include "codecs/format/format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace codecs {
namespace {

using Bytes = std::span<const std::uint8_t>;

// True only when the whole prefix fits at offset `at`; a span shorter than at plus the prefix
// length gives false without reading.
bool starts_with(Bytes b, std::string_view prefix, std::size_t at = 0) {
    return b.size() >= at + prefix.size() && std::memcmp(b.data() + at, prefix.data(), prefix.size()) == 0;
}

// Little-endian: the bytes 0x34, 0x12 give 0x1234. Callers make sure both bytes exist.
std::uint16_t le16(Bytes b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }

// Big-endian: the bytes 00 00 00 18 give 24.
std::uint32_t be32(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

bool is_tiff(Bytes b) {
    using namespace std::string_view_literals;
    // The sv literals keep the embedded nul; a plain literal turned into a string_view would stop
    // at it and match too little.
    return starts_with(b, "II*\0"sv) || starts_with(b, "MM\0*"sv) || starts_with(b, "II+\0"sv) ||
           starts_with(b, "MM\0+"sv);
}

// Brands of an ISO base media "ftyp" box: the major brand at 8 and the
// compatible brands from 16, within the first 64 bytes of the box.
template <std::size_t N>
bool has_ftyp_brand(Bytes b, const std::array<std::string_view, N>& brands) {
    // The box type follows the four-byte box size.
    if (!starts_with(b, "ftyp", 4)) return false;
    std::size_t end = std::min<std::size_t>(b.size(), 64);
    const std::uint32_t box_size = be32(b, 0);
    // The scan ends at 64 bytes or at the box's own end, whichever comes first; a size below 16
    // cannot hold a compatible brand and is ignored, leaving only the 64-byte cap.
    if (box_size >= 16) end = std::min<std::size_t>(end, box_size);
    auto matches = [&](std::size_t at) {
        return std::any_of(brands.begin(), brands.end(),
                           [&](std::string_view brand) { return starts_with(b, brand, at); });
    };
    // Bytes 12 to 15 hold the minor version and are skipped. With box_size 24, the brands tried
    // are at 8, 16 and 20.
    if (end >= 12 && matches(8)) return true;
    for (std::size_t at = 16; at + 4 <= end; at += 4)
        if (matches(at)) return true;
    return false;
}

bool is_pnm(Bytes b) {
    // P, then a kind digit 1 to 7 or f/F, then one whitespace byte, so a text file starting "Pa"
    // is not taken.
    if (b.size() < 3 || b[0] != 'P') return false;
    const std::uint8_t kind = b[1];
    const bool kind_ok = (kind >= '1' && kind <= '7') || kind == 'f' || kind == 'F';
    const std::uint8_t sep = b[2];
    return kind_ok && (sep == '\t' || sep == '\n' || sep == '\f' || sep == '\r' || sep == ' ');
}

bool is_xpm(Bytes b) {
    if (starts_with(b, "/* XPM */")) return true;
    return starts_with(b, "! XPM2") && b.size() > 6 && (b[6] == '\n' || b[6] == '\r');
}

bool is_pcx(Bytes b) {
    // Byte 0 must be 10 and the encoding byte 1; the version, the bits and planes pairing and the
    // line width are also checked, because these bytes alone say little.
    if (b.size() < 128 || b[0] != 10 || b[2] != 1) return false;
    const std::uint8_t version = b[1];
    if (version != 0 && version != 2 && version != 3 && version != 5) return false;
    const unsigned bits = b[3];
    const unsigned planes = b[65];
    const bool depth_ok = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1) ||
                          (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!depth_ok) return false;
    const unsigned x_min = le16(b, 4), x_max = le16(b, 8);
    if (x_max < x_min) return false;
    const unsigned width = x_max - x_min + 1;
    const unsigned bytes_per_line = le16(b, 66);
    // Each line must hold the whole width: 100 pixels at 1 bit need (100 + 7) / 8 = 13 bytes, so
    // bytes_per_line must be at least 13.
    return bytes_per_line != 0 && bytes_per_line >= (width * bits + 7) / 8;
}

bool is_tga(Bytes b) {
    // A TGA 2.0 footer ends the file with this 18-byte signature, nul included; 26 bytes is the
    // smallest file that can hold the whole footer.
    if (b.size() >= 26 && std::memcmp(b.data() + b.size() - 18, "TRUEVISION-XFILE.\0", 18) == 0) return true;
    if (b.size() < 18) return false;
    const unsigned map_type = b[1], image_type = b[2];
    const unsigned map_entry_bits = b[7], depth = b[16], descriptor = b[17];
    if (map_type > 1) return false;
    const bool mapped = image_type == 1 || image_type == 9;
    const bool truecolor = image_type == 2 || image_type == 10;
    const bool gray = image_type == 3 || image_type == 11;
    if (!mapped && !truecolor && !gray) return false;
    if (mapped) {
        if (map_type != 1) return false;
        if (map_entry_bits != 15 && map_entry_bits != 16 && map_entry_bits != 24 && map_entry_bits != 32) return false;
        if (depth != 8 && depth != 16) return false;
    } else {
        // Without a colour map, the map's first index, length and entry size must all be zero.
        if (map_type == 0 && (le16(b, 3) != 0 || le16(b, 5) != 0 || map_entry_bits != 0)) return false;
        if (truecolor && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
        if (gray && depth != 8 && depth != 16) return false;
    }
    // The two top descriptor bits must be clear and the attribute bit count at most 8.
    if ((descriptor & 0xC0) != 0 || (descriptor & 0x0F) > 8) return false;
    // Width at 12 and height at 14 must both be nonzero.
    return le16(b, 12) != 0 && le16(b, 14) != 0;
}

}  // namespace

std::optional<ImageFormat> recognize_format(Bytes b) {
    using F = ImageFormat;
    static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::equal(kPng.begin(), kPng.end(), b.begin())) return F::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return F::Jpeg;
    if (is_tiff(b)) return F::Tiff;
    if (b.size() >= 12 && starts_with(b, "RIFF") && starts_with(b, "WEBP", 8)) return F::WebP;
    if (starts_with(b, "GIF87a") || starts_with(b, "GIF89a")) return F::Gif;
    if (starts_with(b, "qoif")) return F::Qoi;
    if (starts_with(b, "DDS ")) return F::Dds;
    if (starts_with(b, "\x76\x2F\x31\x01")) return F::OpenExr;
    if (starts_with(b, "#?RADIANCE") || starts_with(b, "#?RGBE")) return F::RadianceHdr;
    if (has_ftyp_brand(b, std::array<std::string_view, 2>{"avif", "avis"})) return F::Avif;
    if (has_ftyp_brand(
            b, std::array<std::string_view, 9>{"heic", "heim", "heis", "heix", "hevc", "hevx", "mif1", "msf1", "miaf"}))
        return F::Heif;
    // A "BM" file needs at least the 14-byte file header.
    if (b.size() >= 14 && starts_with(b, "BM")) return F::Bmp;
    // Reserved word 0 and type 1, then a nonzero image count at 4. This test is this weak, which
    // is why it runs after every longer signature.
    if (b.size() >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && le16(b, 4) != 0) return F::Ico;
    if (is_pnm(b)) return F::Pnm;
    if (starts_with(b, "SDPX") || starts_with(b, "XPDS")) return F::Dpx;
    if (starts_with(b, "\x80\x2A\x5F\xD7")) return F::Cineon;
    if (starts_with(b, "SIMPLE  =")) return F::Fits;
    if (is_xpm(b)) return F::Xpm;
    if (is_pcx(b)) return F::Pcx;
    if (is_tga(b)) return F::Tga;
    return std::nullopt;
}

std::string_view format_name(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Jpeg: return "JPEG";
        case ImageFormat::Tiff: return "TIFF";
        case ImageFormat::WebP: return "WebP";
        case ImageFormat::Gif: return "GIF";
        case ImageFormat::Qoi: return "QOI";
        case ImageFormat::Dds: return "DDS";
        case ImageFormat::OpenExr: return "OpenEXR";
        case ImageFormat::RadianceHdr: return "Radiance HDR";
        case ImageFormat::Avif: return "AVIF";
        case ImageFormat::Heif: return "HEIF";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Ico: return "ICO";
        case ImageFormat::Pnm: return "PNM";
        case ImageFormat::Dpx: return "DPX";
        case ImageFormat::Cineon: return "Cineon";
        case ImageFormat::Fits: return "FITS";
        case ImageFormat::Xpm: return "XPM";
        case ImageFormat::Pcx: return "PCX";
        case ImageFormat::Tga: return "TGA";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "image";
}

}  // namespace codecs
