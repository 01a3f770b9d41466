#pragma once
// The decoded picture's samples as 8-bit values for showing it: colour
// channels as stored (gray, RGB or CMYK ink), alpha apart. 16-bit samples are
// rounded to 8 bits; float samples are linear light and get the sRGB curve
// (colour only: ink amounts and alpha are fractions already).

#include <cstdint>

#include "codecs/image/decoded_image.h"

namespace velink {

class DisplaySamples {
public:
    explicit DisplaySamples(const codecs::DecodedImage& image);

    // 1, 3 or 4.
    int colour_channels() const { return colour_; }
    bool has_alpha() const { return alpha_; }

    // Row `y`: colour_channels() bytes per pixel into `colour`, and one byte
    // per pixel into `alpha` (255 where the picture has none).
    void row(std::uint32_t y, std::uint8_t* colour, std::uint8_t* alpha) const;

private:
    const codecs::DecodedImage& image_;
    int colour_ = 3;
    bool alpha_ = false;
    bool linear_colour_ = false;
};

}  // namespace velink
