// Radiance RGBE input: the header lines, the resolution line, then scanlines
// flat or in the adaptive run-length form. Pixels become 32-bit float RGB.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

ImageError malformed(std::string detail) { return ImageError::malformed("Radiance HDR", std::move(detail)); }

class Lines {
public:
    explicit Lines(FileBytes file) : file_(file) {}
    // The next line without its line feed; false at the end of the file.
    bool next(std::string_view& line) {
        if (at_ >= file_.size()) return false;
        const std::size_t start = at_;
        while (at_ < file_.size() && file_[at_] != '\n') ++at_;
        if (at_ >= file_.size()) return false;
        line = {reinterpret_cast<const char*>(file_.data()) + start, at_ - start};
        ++at_;
        return true;
    }
    std::size_t position() const { return at_; }

private:
    FileBytes file_;
    std::size_t at_ = 0;
};

// "-Y <height> +X <width>" (top row first) or "+Y <height> +X <width>".
bool parse_resolution(std::string_view line, std::uint64_t& width, std::uint64_t& height, bool& bottom_up) {
    char y_sign = 0, x_sign = 0;
    unsigned long long h = 0, w = 0;
    int used = 0;
    const std::string text(line);
    if (std::sscanf(text.c_str(), "%cY %llu %cX %llu%n", &y_sign, &h, &x_sign, &w, &used) != 4) return false;
    if (std::size_t(used) != text.size() || x_sign != '+' || (y_sign != '-' && y_sign != '+')) return false;
    width = w, height = h, bottom_up = y_sign == '+';
    return true;
}

class Scanlines {
public:
    Scanlines(FileBytes file, std::size_t at, std::size_t width) : file_(file), at_(at), width_(width) {}

    // One scanline as RGBE quadruples into `rgbe` (4 × width bytes).
    bool read(std::uint8_t* rgbe) {
        if (file_.size() - at_ < 4) return false;
        const std::uint8_t* p = file_.data() + at_;
        const bool run_length = width_ >= 8 && width_ < 0x8000 && p[0] == 2 && p[1] == 2 && !(p[2] & 0x80);
        if (!run_length) {
            if ((file_.size() - at_) / 4 < width_) return false;
            std::copy(p, p + 4 * width_, rgbe);
            at_ += 4 * width_;
            return true;
        }
        if ((std::size_t(p[2]) << 8 | p[3]) != width_) return false;
        at_ += 4;
        // The four components one after another, each in runs and dumps.
        for (int c = 0; c < 4; ++c) {
            for (std::size_t x = 0; x < width_;) {
                if (at_ >= file_.size()) return false;
                std::size_t count = file_[at_++];
                const bool run = count > 128;
                if (run) count -= 128;
                if (count == 0 || count > width_ - x) return false;
                if (file_.size() - at_ < (run ? 1 : count)) return false;
                for (std::size_t i = 0; i < count; ++i) rgbe[4 * (x + i) + c] = file_[run ? at_ : at_ + i];
                at_ += run ? 1 : count;
                x += count;
            }
        }
        return true;
    }

private:
    FileBytes file_;
    std::size_t at_;
    std::size_t width_;
};

}  // namespace

Result<DecodedImage> decode_hdr(FileBytes file, const DecodeLimits& limits) {
    Lines lines(file);
    std::string_view line;
    if (!lines.next(line)) return malformed("header is truncated");
    for (;;) {
        if (!lines.next(line)) return malformed("header is truncated");
        if (line.empty()) break;
        if (line.starts_with("FORMAT=") && line != "FORMAT=32-bit_rle_rgbe")
            return ImageError::io("Radiance HDR", "unsupported " + std::string(line));
    }
    std::uint64_t width = 0, height = 0;
    bool bottom_up = false;
    if (!lines.next(line) || !parse_resolution(line, width, height, bottom_up)) return malformed("bad resolution line");
    if (auto error = check_limits(width, height, 12, limits)) return *error;
    // Four bytes of a scanline at the least per row: a file too short for
    // that fails before anything is allocated.
    if ((file.size() - lines.position()) / 4 < height) return malformed("pixel data is truncated");
    auto image = new_image("Radiance HDR", width, height, SampleType::F32, ChannelLayout::Rgb, limits);
    if (!image) return image;

    std::vector<std::uint8_t> rgbe(4 * width);
    Scanlines scanlines(file, lines.position(), width);
    for (std::uint64_t y = 0; y < height; ++y) {
        if (!scanlines.read(rgbe.data())) return malformed("scanline " + std::to_string(y) + " is damaged or cut");
        float* out =
            reinterpret_cast<float*>(image->pixels.data() + (bottom_up ? height - 1 - y : y) * image->row_bytes());
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t* q = &rgbe[4 * x];
            const float unit = q[3] == 0 ? 0.0f : std::ldexp(1.0f, int(q[3]) - 136);
            for (int c = 0; c < 3; ++c) out[3 * x + c] = q[3] == 0 ? 0.0f : (q[c] + 0.5f) * unit;
        }
    }
    return image;
}

}  // namespace codecs
