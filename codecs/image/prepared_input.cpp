#include "codecs/image/prepared_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cms/builtin.h"
#include "codecs/image/limits.h"
#include "codecs/image/texts.h"

namespace codecs {
namespace {

InputError message(std::string_view prefix, const std::string& detail) {
    return {std::string(prefix) + detail};
}

bool usable_source_space(cms::ColorSpace space) {
    using K = cms::ColorSpaceKind;
    if (space.kind == K::Gray || space.kind == K::Cmyk || space.kind == K::Unknown) return false;
    return space.kind != K::Color || cms::channel_count(space) == 3;
}

}  // namespace

cms::Profile choose_source_profile(const std::optional<std::vector<std::uint8_t>>& icc) {
    if (icc) {
        auto parsed = cms::parse_profile(*icc);
        if (parsed.ok() && usable_source_space(parsed.value().color_space)) return std::move(parsed).value();
    }
    return cms::builtin_profile(cms::BuiltinProfile::Srgb);
}

void composite_over_white(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> rgb,
                          std::span<std::uint8_t> alpha) {
    std::size_t pixels = std::min(rgba.size() / 4, rgb.size() / 3);
    if (!alpha.empty()) pixels = std::min(pixels, alpha.size());
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t a = rgba[4 * i + 3];
        rgb[3 * i + 0] = over_white(rgba[4 * i + 0], a);
        rgb[3 * i + 1] = over_white(rgba[4 * i + 1], a);
        rgb[3 * i + 2] = over_white(rgba[4 * i + 2], a);
        if (!alpha.empty()) alpha[i] = a;
    }
}

Result<PreparedInput, InputError> prepare_input(std::span<const std::uint8_t> file,
                                                const DecodeLimits& limits) {
    auto decoded = decode_image(file, limits);
    if (!decoded) return message(texts::kCannotOpenImage, decoded.error().text());
    DecodedImage& image = decoded.value();
    const bool rgb = image.layout == ChannelLayout::Rgb, rgba = image.layout == ChannelLayout::Rgba;
    if (image.sample_type != SampleType::U8 || !(rgb || rgba))
        return InputError{std::string(texts::kOnly8BitRgb)};

    PreparedInput input;
    input.width = image.width;
    input.height = image.height;
    input.profile = choose_source_profile(image.icc);
    const std::size_t pixels = std::size_t(image.width) * image.height;
    if (rgb) {
        input.rgb = std::move(image.pixels);
        input.rgb.resize(pixels * 3);
        return input;
    }
    // In place: pixel i's three bytes never overtake the four still unread.
    std::vector<std::uint8_t> alpha(pixels);
    std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2], a = p[4 * i + 3];
        p[3 * i + 0] = over_white(r, a);
        p[3 * i + 1] = over_white(g, a);
        p[3 * i + 2] = over_white(b, a);
        alpha[i] = a;
    }
    image.pixels.resize(pixels * 3);
    input.rgb = std::move(image.pixels);
    input.alpha = std::move(alpha);
    return input;
}

Result<std::vector<std::uint8_t>, InputError> read_input_file(const std::filesystem::path& path,
                                                              const DecodeLimits& limits) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return message(texts::kCannotReadInput, std::strerror(errno));
    struct stat info {};
    int err = 0;
    bool too_large = false;
    std::size_t expected = 0;
    if (::fstat(fd, &info) != 0) err = errno;
    else if (S_ISDIR(info.st_mode)) err = EISDIR;
    else if (std::uint64_t(info.st_size) > limits.max_bytes) too_large = true;
    else if (info.st_size > 0) expected = std::size_t(info.st_size);
    // Straight into place up to the size the file had when opened, then in
    // blocks for anything it has grown by since.
    std::vector<std::uint8_t> bytes(expected);
    std::size_t have = 0;
    while (err == 0 && !too_large && have < expected) {
        const ssize_t n = ::read(fd, bytes.data() + have, expected - have);
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        have += std::size_t(n);
    }
    bytes.resize(have);
    std::uint8_t block[1 << 16];
    while (err == 0 && !too_large && have == expected) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        // Growth by doubling would reserve up to twice the limit.
        if (bytes.size() + std::size_t(n) > bytes.capacity() && bytes.capacity() > limits.max_bytes / 2)
            bytes.reserve(std::max(bytes.capacity(), std::size_t(limits.max_bytes) + sizeof block));
        bytes.insert(bytes.end(), block, block + n);
        too_large = bytes.size() > limits.max_bytes;
    }
    ::close(fd);
    if (too_large)
        return message(texts::kCannotOpenImage, ImageError::limit_exceeded(file_too_large(limits)).text());
    if (err != 0) return message(texts::kCannotReadInput, std::strerror(err));
    return bytes;
}

Result<PreparedInput, InputError> read_input(const std::filesystem::path& path, const DecodeLimits& limits) {
    auto bytes = read_input_file(path, limits);
    if (!bytes) return bytes.error();
    return prepare_input(bytes.value(), limits);
}

}  // namespace codecs
