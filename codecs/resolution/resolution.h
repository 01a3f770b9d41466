#pragma once
// How a resolution in dots per inch is stored in each file kind.

#include <cstdint>
#include <optional>

#include "codecs/output/output_image.h"

namespace codecs {

// The resolution to store, or none when absent or not greater than 0 / NaN.
std::optional<Resolution> usable_resolution(const std::optional<Resolution>& resolution);

struct TiffRational {
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    bool operator==(const TiffRational&) const = default;
};

// round(dpi × 1000) / 1000. Values too large for that fall back to a
// denominator of 1, saturating at the largest numerator.
TiffRational tiff_resolution(float dpi);

struct JfifDensity {
    std::uint8_t unit = 0;  // 0 none (aspect only), 1 dots per inch
    std::uint16_t x = 1;
    std::uint16_t y = 1;
    bool operator==(const JfifDensity&) const = default;
};

// Dots per inch when both values are at least 1, rounded and limited to
// 65,535; otherwise unit 0 with densities 1 × 1.
JfifDensity jfif_density(const std::optional<Resolution>& resolution);

}  // namespace codecs
