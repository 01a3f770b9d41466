#pragma once
// Option values as typed on the command line. Each returns nothing when the
// text is not a value of its kind; the caller names the option in the error.

#include <cstdint>
#include <optional>
#include <string_view>

#include "cms/rendering_intent.h"

namespace velink {

// Decimal floating point: optional sign, digits with an optional fraction and
// exponent, or inf / infinity / nan in any letter case. No range check.
std::optional<float> parse_float(std::string_view text);

// Unsigned decimal 0..255 with an optional leading "+".
std::optional<std::uint8_t> parse_quality(std::string_view text);

// A digit 0..3 or an intent name; letter case and anything that is not an
// ASCII letter or digit are ignored ("Absolute_Colorimetric" is absolute).
std::optional<cms::RenderingIntent> parse_intent(std::string_view text);

}  // namespace velink
