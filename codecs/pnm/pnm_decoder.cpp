// Netpbm input: PBM, PGM and PPM in their plain (P1–P3) and raw (P4–P6)
// forms, PAM (P7) and PFM (Pf, PF). Samples are scaled from the file's
// maximum value to the full 8-bit or 16-bit range; a maximum above 255 makes
// a 16-bit image. Only the first image of a multi-image file is read.

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

ImageError malformed(std::string detail) { return ImageError::malformed("PNM", std::move(detail)); }

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads the header fields and the plain rasters: whitespace and comments
// between tokens, then one token.
class Tokens {
public:
    Tokens(FileBytes file, std::size_t at) : file_(file), at_(at) {}

    std::size_t position() const { return at_; }

    // A '#' starts a comment that runs to the end of the line. The line end is then skipped as
    // whitespace on the next turn.
    void skip_space() {
        while (at_ < file_.size()) {
            if (file_[at_] == '#') {
                while (at_ < file_.size() && file_[at_] != '\n' && file_[at_] != '\r') ++at_;
            } else if (is_space(file_[at_])) {
                ++at_;
            } else {
                break;
            }
        }
    }

    bool number(std::uint64_t& value) {
        skip_space();
        const std::size_t start = at_;
        value = 0;
        while (at_ < file_.size() && file_[at_] >= '0' && file_[at_] <= '9') {
            value = value * 10 + (file_[at_++] - '0');
            // The check runs after each digit, so the value stays below 2^32 before the next × 10
            // and cannot wrap. "4294967296" fails on its last digit.
            if (value > 0xFFFFFFFFull) return false;
        }
        // False when no digit was found.
        return at_ > start;
    }

    std::string_view word() {
        skip_space();
        const std::size_t start = at_;
        while (at_ < file_.size() && !is_space(file_[at_])) ++at_;
        // Empty at the end of the file, which read_pam_header treats as a cut header.
        return {reinterpret_cast<const char*>(file_.data()) + start, at_ - start};
    }

    // The rest of the line, as PAM's TUPLTYPE takes it.
    void skip_line() {
        while (at_ < file_.size() && file_[at_] != '\n') ++at_;
    }

    // The single whitespace byte that ends the header of the binary forms.
    bool end_header() {
        if (at_ >= file_.size() || !is_space(file_[at_])) return false;
        ++at_;
        return true;
    }

    // One plain-PBM digit: the digits need no separators.
    bool bit(std::uint8_t& value) {
        skip_space();
        // Plain PBM allows "0101" with no spaces, so exactly one digit is taken.
        if (at_ >= file_.size() || (file_[at_] != '0' && file_[at_] != '1')) return false;
        value = file_[at_++] - '0';
        return true;
    }

private:
    FileBytes file_;
    std::size_t at_;
};

struct Header {
    // The character after 'P'. maxval defaults to 1, so PBM passes the range check in decode_pnm.
    char kind = 0;
    std::uint64_t width = 0, height = 0, depth = 1, maxval = 1;
    std::string tuple_type;
};

ChannelLayout layout_for(const Header& h) {
    // Only a depth-4 CMYK tuple type gives CMYK; any other depth of 4 becomes RGBA.
    if (h.tuple_type == "CMYK" && h.depth == 4) return ChannelLayout::Cmyk;
    switch (h.depth) {
        case 1: return ChannelLayout::Gray;
        case 2: return ChannelLayout::GrayAlpha;
        case 3: return ChannelLayout::Rgb;
        default: return ChannelLayout::Rgba;
    }
}

Result<Header> read_pam_header(Tokens& t) {
    Header h;
    h.kind = '7';
    bool width = false, height = false, depth = false, maxval = false;
    // Fields may come in any order, and a repeated field overwrites the earlier value.
    for (;;) {
        const std::string_view key = t.word();
        if (key.empty()) return malformed("header is truncated");
        if (key == "ENDHDR") break;
        if (key == "TUPLTYPE") {
            // The tuple type is the next word, and the rest of its line is discarded.
            h.tuple_type = std::string(t.word());
            t.skip_line();
            continue;
        }
        std::uint64_t value = 0;
        if (!t.number(value)) return malformed("bad value of " + std::string(key));
        if (key == "WIDTH")
            h.width = value, width = true;
        else if (key == "HEIGHT")
            h.height = value, height = true;
        else if (key == "DEPTH")
            h.depth = value, depth = true;
        else if (key == "MAXVAL")
            h.maxval = value, maxval = true;
        else
            return malformed("unknown header field " + std::string(key));
    }
    if (!width || !height || !depth || !maxval) return malformed("header field missing");
    // A depth outside 1 to 4 is reported as unsupported rather than malformed.
    if (h.depth < 1 || h.depth > 4) return ImageError::io("PNM", "unsupported depth " + std::to_string(h.depth));
    if (!t.end_header()) return malformed("header is truncated");
    return h;
}

Result<Header> read_header(Tokens& t, char kind) {
    if (kind == '7') return read_pam_header(t);
    Header h;
    h.kind = kind;
    if (!t.number(h.width) || !t.number(h.height)) return malformed("bad image size");
    // The PBM forms carry no maximum value.
    if (kind == '2' || kind == '3' || kind == '5' || kind == '6')
        if (!t.number(h.maxval)) return malformed("bad maximum value");
    h.depth = kind == '3' || kind == '6' ? 3 : 1;
    // The plain forms' rasters start at their first token.
    if (kind != '1' && kind != '2' && kind != '3' && !t.end_header()) return malformed("header is truncated");
    return h;
}

// A sample scaled from 0…maxval to 0…top, rounded.
std::uint32_t scale(std::uint64_t value, std::uint64_t maxval, std::uint32_t top) {
    return std::uint32_t((value * top + maxval / 2) / maxval);
}

void store(DecodedImage& image, std::size_t index, std::uint32_t value) {
    if (image.sample_type == SampleType::U8) {
        image.pixels[index] = std::uint8_t(value);
    } else {
        const std::uint16_t v = std::uint16_t(value);
        // 16-bit samples go into the buffer in host byte order.
        std::memcpy(image.pixels.data() + 2 * index, &v, 2);
    }
}

Result<DecodedImage> read_bitmap(FileBytes file, Tokens& t, const Header& h, DecodedImage image) {
    // Black is 1 in PBM.
    if (h.kind == '1') {
        // Each plain bit takes at least one byte, so a shorter file fails before the loop.
        if (file.size() - t.position() < image.pixels.size()) return malformed("pixel data is truncated");
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            std::uint8_t bit = 0;
            if (!t.bit(bit)) return malformed("pixel data is truncated");
            image.pixels[i] = bit ? 0 : 255;
        }
        return image;
    }
    // Raw PBM rows are padded to whole bytes; a width of 10 takes 2 bytes per row.
    const std::size_t row_bytes = (h.width + 7) / 8;
    const std::size_t at = t.position();
    // Dividing instead of multiplying row_bytes by height keeps the check from overflowing.
    if ((file.size() - at) / row_bytes < h.height) return malformed("pixel data is truncated");
    for (std::size_t y = 0; y < h.height; ++y)
        for (std::size_t x = 0; x < h.width; ++x) {
            const std::uint8_t byte = file[at + y * row_bytes + x / 8];
            // The most significant bit is the leftmost pixel.
            image.pixels[y * h.width + x] = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    return image;
}

Result<DecodedImage> read_float(FileBytes file, std::size_t at, bool color, const DecodeLimits& limits) {
    Tokens t(file, at);
    std::uint64_t width = 0, height = 0;
    if (!t.number(width) || !t.number(height)) return malformed("bad image size");
    const std::string_view scale_text = t.word();
    double scale_value = 0;
    const auto parsed = std::from_chars(scale_text.data(), scale_text.data() + scale_text.size(), scale_value);
    // The whole token must parse. Zero is rejected because the sign of the scale chooses the byte
    // order.
    if (parsed.ec != std::errc() || parsed.ptr != scale_text.data() + scale_text.size() || scale_value == 0)
        return malformed("bad scale");
    if (!t.end_header()) return malformed("header is truncated");
    auto image =
        new_image("PNM", width, height, SampleType::F32, color ? ChannelLayout::Rgb : ChannelLayout::Gray, limits);
    if (!image) return image;
    const std::size_t row = image->row_bytes();
    const std::size_t data = t.position();
    if ((file.size() - data) / row < height) return malformed("pixel data is truncated");
    // Rows run from the bottom up; a negative scale means little-endian.
    const bool big = scale_value > 0;
    for (std::size_t y = 0; y < height; ++y) {
        // File row y goes to output row height − 1 − y; with height 4, the first file row becomes
        // row 3.
        float* out = reinterpret_cast<float*>(image->pixels.data() + (height - 1 - y) * row);
        // row / 4 floats per row, which is width × channels.
        for (std::size_t i = 0; i < row / 4; ++i) out[i] = get_f32(file, data + y * row + 4 * i, big);
    }
    return image;
}

}  // namespace

Result<DecodedImage> decode_pnm(FileBytes file, const DecodeLimits& limits) {
    const char kind = char(file[1]);
    if (kind == 'f' || kind == 'F') return read_float(file, 2, kind == 'F', limits);
    Tokens t(file, 2);
    const Header h = VELMORA_TRY(read_header(t, kind));
    // Covers PBM too, through its default maxval of 1.
    if (h.maxval == 0 || h.maxval > 65535) return malformed("maximum value out of range");
    const bool bitmap = kind == '1' || kind == '4';
    // Any maximum from 256 to 65535 makes a 16-bit image.
    const bool wide = h.maxval > 255;
    auto image = new_image("PNM", h.width, h.height, wide ? SampleType::U16 : SampleType::U8, layout_for(h), limits);
    if (!image) return image;
    if (bitmap) return read_bitmap(file, t, h, std::move(image).value());

    // Samples, not bytes: width × height × channels.
    const std::size_t samples = image->pixels.size() / bytes_per_sample(image->sample_type);
    const std::uint32_t top = wide ? 65535 : 255;
    if (kind == '2' || kind == '3') {
        // Each plain sample takes at least a digit and a separator: a file
        // too short for that fails before the slow part.
        if ((file.size() - t.position() + 1) / 2 < samples) return malformed("pixel data is truncated");
        for (std::size_t i = 0; i < samples; ++i) {
            std::uint64_t value = 0;
            if (!t.number(value)) return malformed("pixel data is truncated or not a number");
            if (value > h.maxval) return malformed("sample above the maximum value");
            store(image.value(), i, scale(value, h.maxval, top));
        }
        return image;
    }
    const std::size_t sample_bytes = wide ? 2 : 1;
    const std::size_t at = t.position();
    if ((file.size() - at) / sample_bytes < samples) return malformed("pixel data is truncated");
    // A maximum of 255 in 8-bit maps each value to itself, so the bytes are copied as they are.
    if (!wide && h.maxval == 255) {
        std::memcpy(image->pixels.data(), file.data() + at, samples);
        return image;
    }
    // Every possible stored value scaled once; values above the maximum
    // stay marked as such.
    constexpr std::uint32_t kAboveMaximum = 0xFFFFFFFF;
    std::vector<std::uint32_t> scaled(wide ? 65536 : 256, kAboveMaximum);
    // With maxval 100 in 8-bit, entries 101 to 255 stay marked, and a stored 50 scales to (12750 +
    // 50) / 100 = 128.
    for (std::uint32_t v = 0; v <= h.maxval; ++v) scaled[v] = scale(v, h.maxval, top);
    for (std::size_t i = 0; i < samples; ++i) {
        // Raw 16-bit samples are big-endian in the file.
        const std::uint32_t value = scaled[wide ? be16(file, at + 2 * i) : file[at + i]];
        if (value == kAboveMaximum) return malformed("sample above the maximum value");
        store(image.value(), i, value);
    }
    return image;
}

}  // namespace codecs
