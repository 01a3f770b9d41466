// OpenEXR input through the OpenEXR library: the first part's data window
// as 32-bit float RGB(A), or gray where the file holds luminance only.

#include <ImfArray.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/limits.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

class MemoryStream : public Imf::IStream {
public:
    explicit MemoryStream(FileBytes file) : Imf::IStream("input.exr"), file_(file) {}

    bool read(char c[], int n) override {
        if (n < 0 || file_.size() - position_ < std::size_t(n)) throw std::runtime_error("file is truncated");
        std::memcpy(c, file_.data() + position_, std::size_t(n));
        position_ += std::size_t(n);
        return position_ < file_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override {
        if (position > file_.size()) throw std::runtime_error("offset beyond the end of the file");
        position_ = std::size_t(position);
    }
    void clear() override {}

private:
    FileBytes file_;
    std::size_t position_ = 0;
};

constexpr int kBandRows = 64;

// The headers walked before the library sees them: it allocates for an
// attribute's declared size, and for the data window's line table, before it
// finds that the file holds no such thing. Each attribute must fit the file
// and each part's data window the limits.
std::optional<ImageError> check_headers(FileBytes file, const DecodeLimits& limits) {
    auto malformed = [](const char* detail) { return ImageError::malformed("OpenEXR", detail); };
    if (file.size() < 8) return malformed("header is truncated");
    const bool multipart = le32(file, 4) & 0x1000;
    std::size_t at = 8;
    auto text = [&](std::string_view& out) {
        const std::size_t end = std::min(file.size(), at + 256);
        const auto zero = std::find(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(end), 0);
        if (zero == file.begin() + std::ptrdiff_t(end)) return false;
        out = {reinterpret_cast<const char*>(file.data()) + at, std::size_t(zero - file.begin()) - at};
        at += out.size() + 1;
        return true;
    };
    bool window_seen = false;
    for (;;) {
        std::string_view name, type;
        if (!text(name)) return malformed("header is truncated");
        if (name.empty()) {
            // The end of one header; a multi-part file ends its list with an empty header.
            if (!multipart || (at < file.size() && file[at] == 0)) break;
            continue;
        }
        if (!text(type) || file.size() - at < 4) return malformed("header is truncated");
        const std::uint32_t size = le32(file, at);
        at += 4;
        if (size > file.size() - at) return malformed("attribute larger than the file");
        if (name == "dataWindow" && type == "box2i" && size == 16) {
            const auto coordinate = [&](std::size_t k) { return std::int64_t(std::int32_t(le32(file, at + 4 * k))); };
            const std::int64_t width = coordinate(2) - coordinate(0) + 1, height = coordinate(3) - coordinate(1) + 1;
            if (width <= 0 || height <= 0) return malformed("empty data window");
            if (auto error = check_limits(std::uint64_t(width), std::uint64_t(height), 16, limits)) return error;
            window_seen = true;
        }
        at += size;
    }
    if (!window_seen) return malformed("no data window");
    return std::nullopt;
}

Result<DecodedImage> read_exr(FileBytes file, const DecodeLimits& limits) {
    if (auto error = check_headers(file, limits)) return *error;
    MemoryStream stream(file);
    Imf::RgbaInputFile input(stream, 1);
    const Imath::Box2i window = input.dataWindow();
    const std::int64_t width = std::int64_t(window.max.x) - window.min.x + 1;
    const std::int64_t height = std::int64_t(window.max.y) - window.min.y + 1;
    if (width <= 0 || height <= 0) return ImageError::malformed("OpenEXR", "empty data window");
    const Imf::RgbaChannels channels = input.channels();
    const bool alpha = channels & Imf::WRITE_A;
    const bool color = channels & (Imf::WRITE_R | Imf::WRITE_G | Imf::WRITE_B | Imf::WRITE_C);
    const ChannelLayout layout = color ? (alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb)
                                       : (alpha ? ChannelLayout::GrayAlpha : ChannelLayout::Gray);
    auto image = new_image("OpenEXR", std::uint64_t(width), std::uint64_t(height), SampleType::F32, layout, limits);
    if (!image) return image;

    Imf::Array2D<Imf::Rgba> band(kBandRows, width);
    float* out = reinterpret_cast<float*>(image->pixels.data());
    for (std::int64_t top = 0; top < height; top += kBandRows) {
        const std::int64_t rows = std::min<std::int64_t>(kBandRows, height - top);
        const std::int64_t y0 = window.min.y + top;
        // The library addresses pixels by their coordinates in the window.
        // Computed as an address so that far-off windows cannot overflow a pointer.
        const std::uintptr_t offset = std::uintptr_t(window.min.x + y0 * width) * sizeof(Imf::Rgba);
        Imf::Rgba* origin = reinterpret_cast<Imf::Rgba*>(reinterpret_cast<std::uintptr_t>(&band[0][0]) - offset);
        input.setFrameBuffer(origin, 1, std::size_t(width));
        input.readPixels(int(y0), int(y0 + rows - 1));
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t x = 0; x < width; ++x) {
                const Imf::Rgba& p = band[r][x];
                if (color)
                    *out++ = p.r, *out++ = p.g, *out++ = p.b;
                else
                    *out++ = p.g;  // luminance arrives as equal R, G and B
                if (alpha) *out++ = p.a;
            }
    }
    return image;
}

}  // namespace

Result<DecodedImage> decode_exr(FileBytes file, const DecodeLimits& limits) {
    try {
        return read_exr(file, limits);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return ImageError::malformed("OpenEXR", e.what());
    }
}

}  // namespace codecs
