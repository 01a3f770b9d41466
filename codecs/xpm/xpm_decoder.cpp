// XPM input (XPM3 and XPM2) through libXpm. Colours are read from their
// colour-display key, else the gray or mono one: hexadecimal values, "None"
// for transparent, and the common X11 names. Transparency makes RGBA.

#include <X11/xpm.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

// Every XPM format error is reported through this helper.
ImageError malformed(std::string detail) { return ImageError::malformed("XPM", std::move(detail)); }

// libXpm's pixel indices and its colour table, beside the result.
constexpr std::uint64_t kWorkingBytesPerPixel = 4;
// Estimated bytes per colour entry; the colour count is capped at max_bytes / 128.
constexpr std::uint64_t kBytesPerColor = 128;
constexpr unsigned kMaxCharsPerPixel = 31;

// The four numbers at the start of the values line: width, height, colours and characters per
// pixel.
struct Values {
    unsigned long width = 0, height = 0, colors = 0, chars_per_pixel = 0;
};

// The values line, read here so that the limits hold before libXpm
// allocates for it: the first string of XPM3, the second line of XPM2.
std::optional<Values> read_values(FileBytes file) {
    // A view over the raw bytes, which need not end in a NUL.
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    std::size_t at = std::string_view::npos;
    // For XPM2, at becomes the first newline followed by a character other than '!', so at + 1
    // starts the values line.
    if (text.starts_with("! XPM2")) {
        // The first line that is not a comment.
        for (std::size_t line = text.find('\n'); line != std::string_view::npos; line = text.find('\n', line + 1))
            if (line + 1 < text.size() && text[line + 1] != '!') {
                at = line;
                break;
            }
    } else {
        // The first string outside comments, as libXpm finds it.
        for (std::size_t i = 9; i < text.size(); ++i) {
            if (text.compare(i, 2, "/*") == 0) {
                i = text.find("*/", i + 2);
                if (i == std::string_view::npos) break;
                ++i;
            } else if (text[i] == '"') {
                at = i;
                break;
            }
        }
    }
    if (at == std::string_view::npos) return std::nullopt;
    // Copies at most 80 characters after the quote or newline into a NUL-terminated string for
    // sscanf; "16 16 2 1", yields 16, 16, 2 and 1.
    const std::string line(text.substr(at + 1, std::min<std::size_t>(80, text.size() - at - 1)));
    Values v;
    if (std::sscanf(line.c_str(), "%lu %lu %lu %lu", &v.width, &v.height, &v.colors, &v.chars_per_pixel) != 4)
        return std::nullopt;
    return v;
}

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Returns -1 for anything that is not a hexadecimal digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Names are compared in lowercase. A # value has 1 to 4 digits per component, scaled to 8 bits:
// for "#F80" the top is 15, so F becomes 255, 8 becomes (2040 + 7) / 15 = 136, and 0 becomes 0.
std::optional<Rgba> parse_color(std::string name) {
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "none") return Rgba{0, 0, 0, 0};
    // Accepts only lengths 4, 7, 10 and 13, so the digits split evenly into three components.
    if (name.size() > 1 && name[0] == '#' && (name.size() - 1) % 3 == 0 && name.size() <= 13) {
        const std::size_t digits = (name.size() - 1) / 3;
        std::uint8_t c[3];
        for (int k = 0; k < 3; ++k) {
            unsigned value = 0;
            for (std::size_t i = 0; i < digits; ++i) {
                const int d = hex_digit(name[1 + k * digits + i]);
                if (d < 0) return std::nullopt;
                value = value * 16 + unsigned(d);
            }
            // Scaled from the written width to 8 bits.
            const unsigned top = (1u << (4 * digits)) - 1;
            c[k] = std::uint8_t((std::uint64_t(value) * 255 + top / 2) / top);
        }
        return Rgba{c[0], c[1], c[2], 255};
    }
    static constexpr std::pair<std::string_view, Rgba> kNames[] = {
        {"black", {0, 0, 0, 255}},       {"white", {255, 255, 255, 255}}, {"red", {255, 0, 0, 255}},
        {"green", {0, 255, 0, 255}},     {"blue", {0, 0, 255, 255}},      {"yellow", {255, 255, 0, 255}},
        {"cyan", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}}, {"gray", {190, 190, 190, 255}},
        {"grey", {190, 190, 190, 255}},  {"orange", {255, 165, 0, 255}},  {"brown", {165, 42, 42, 255}},
        {"purple", {160, 32, 240, 255}}, {"pink", {255, 192, 203, 255}},
    };
    // Plain names need an exact match after lowercasing.
    for (const auto& [known, rgba] : kNames)
        if (name == known) return rgba;
    // gray0 … gray100 (and grey): percentages of white.
    for (std::string_view prefix : {"gray", "grey"})
        if (name.starts_with(prefix) && name.size() > prefix.size() && name.size() <= prefix.size() + 3) {
            unsigned percent = 0;
            for (std::size_t i = prefix.size(); i < name.size(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
                percent = percent * 10 + unsigned(name[i] - '0');
            }
            if (percent > 100) return std::nullopt;
            // For example, gray50 gives (12750 + 50) / 100 = 128 in each channel.
            const std::uint8_t v = std::uint8_t((percent * 255 + 50) / 100);
            return Rgba{v, v, v, 255};
        }
    return std::nullopt;
}

// Frees the libXpm image on every return, but only after libXpm has filled it.
struct XpmImageOwner {
    XpmImage image{};
    bool filled = false;
    ~XpmImageOwner() {
        if (filled) XpmFreeXpmImage(&image);
    }
};

}  // namespace

// Checks the declared values against the limits and the file size before libXpm parses anything,
// then maps each pixel's colour index to its parsed colour.
Result<DecodedImage> decode_xpm(FileBytes file, const DecodeLimits& limits) {
    const auto values = read_values(file);
    if (!values) return malformed("bad values line");
    const Values& v = *values;
    if (v.chars_per_pixel == 0 || v.chars_per_pixel > kMaxCharsPerPixel)
        return malformed("bad number of characters per pixel");
    if (v.colors == 0) return malformed("no colours");
    // Four bytes of output plus libXpm's working bytes per pixel.
    if (auto error = check_limits(v.width, v.height, 4 + kWorkingBytesPerPixel, limits)) return *error;
    // Every pixel takes its characters and every colour a line: a file too
    // short for what it declares fails before libXpm allocates for it.
    const std::uint64_t chars = std::uint64_t(v.width) * v.height * v.chars_per_pixel;
    // For example, 100 × 100 pixels at 2 characters need at least 20000 bytes, and each colour
    // line needs at least chars_per_pixel + 3 bytes.
    if (chars > file.size() || v.colors > file.size() / (v.chars_per_pixel + 3))
        return malformed("pixel data is truncated");
    if (v.colors > limits.max_bytes / kBytesPerColor) return ImageError::limit_exceeded("too many XPM colours");

    // libXpm takes a mutable char pointer, and the string gives it a NUL-terminated copy.
    std::string text(reinterpret_cast<const char*>(file.data()), file.size());
    XpmImageOwner owner;
    const int status = XpmCreateXpmImageFromBuffer(text.data(), &owner.image, nullptr);
    if (status != XpmSuccess) return malformed(XpmGetErrorString(status));
    owner.filled = true;
    const XpmImage& xpm = owner.image;
    // The copy is dropped as soon as libXpm has parsed it.
    text = {};

    std::vector<Rgba> palette(xpm.ncolors);
    bool transparent = false;
    for (unsigned i = 0; i < xpm.ncolors; ++i) {
        const XpmColor& c = xpm.colorTable[i];
        // Keys are tried in the order c, g, g4, m.
        const char* name = c.c_color ? c.c_color : c.g_color ? c.g_color : c.g4_color ? c.g4_color : c.m_color;
        if (!name) return malformed("colour without a value");
        const auto rgba = parse_color(name);
        // An unrecognised colour name is an io error, not a malformed file.
        if (!rgba) return ImageError::io("XPM", std::string("unknown colour ") + name);
        palette[i] = *rgba;
        transparent |= rgba->a == 0;
    }
    // The image uses the size libXpm parsed, which is passed to new_image together with the
    // limits.
    auto image = new_image("XPM", xpm.width, xpm.height, SampleType::U8,
                           transparent ? ChannelLayout::Rgba : ChannelLayout::Rgb, limits, kWorkingBytesPerPixel);
    // On failure the error result is returned as it is.
    if (!image) return image;
    const int channels = transparent ? 4 : 3;
    const std::size_t pixels = std::size_t(xpm.width) * xpm.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned index = xpm.data[i];
        // Every index is checked, so one outside the colour table fails the decode.
        if (index >= xpm.ncolors) return malformed("pixel of no colour");
        // Copies the first 3 or 4 bytes of the palette entry, which hold r, g, b and then a.
        std::memcpy(image->pixels.data() + i * channels, &palette[index], std::size_t(channels));
    }
    return image;
}

}  // namespace codecs
