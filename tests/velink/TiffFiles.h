#pragma once
// RGB TIFF fixtures written with libtiff, which stores any ICC bytes given.

#include <cstdint>
#include <string>
#include <vector>

namespace velink::testing {

void write_rgb_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint8_t>& rgb, const std::string& icc);

// A CMYK TIFF of ink amounts (0 = no ink), `channels` 4, or 5 with an
// unassociated alpha last; `icc` embedded when not empty.
void write_cmyk_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                     const std::vector<std::uint8_t>& samples, int channels, const std::string& icc);

}  // namespace velink::testing
