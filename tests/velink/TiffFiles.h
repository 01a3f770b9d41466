#pragma once
// RGB TIFF fixtures written with libtiff, which stores any ICC bytes given.

#include <cstdint>
#include <string>
#include <vector>

namespace velink::testing {

void write_rgb_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint8_t>& rgb, const std::string& icc);

}  // namespace velink::testing
