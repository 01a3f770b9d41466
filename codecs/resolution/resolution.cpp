#include "codecs/resolution/resolution.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace codecs {

std::optional<Resolution> usable_resolution(const std::optional<Resolution>& resolution) {
    // `!(v > 0)` also rejects NaN.
    if (!resolution || !(resolution->x_dpi > 0) || !(resolution->y_dpi > 0)) return std::nullopt;
    return resolution;
}

TiffRational tiff_resolution(float dpi) {
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    if (!(dpi > 0)) return {1, 1};
    const double thousandths = std::round(double(dpi) * 1000.0);
    if (thousandths <= kMax) return {std::uint32_t(thousandths), 1000};
    // Beyond 4,294,967 dpi the thousandths no longer fit a LONG; whole dots
    // per inch keep the value as close as the format allows.
    const double whole = std::round(double(dpi));
    return {whole <= kMax ? std::uint32_t(whole) : std::uint32_t(kMax), 1};
}

JfifDensity jfif_density(const std::optional<Resolution>& resolution) {
    if (!resolution || !(resolution->x_dpi >= 1) || !(resolution->y_dpi >= 1)) return {};
    auto density = [](float dpi) {
        const double rounded = std::round(double(dpi));
        return std::uint16_t(rounded >= 65535.0 ? 65535.0 : rounded);
    };
    return {1, density(resolution->x_dpi), density(resolution->y_dpi)};
}

}  // namespace codecs
