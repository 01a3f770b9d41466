#pragma once
// Which profile describes the input picture's colours.

#include <cstdint>
#include <optional>
#include <vector>

#include "cms/profile.h"

namespace velink {

// The embedded profile when it parses and describes three-channel colour;
// otherwise, silently, the built-in sRGB profile (what the application's
// pictures are in).
cms::Profile choose_source_profile(const std::optional<std::vector<std::uint8_t>>& icc);

}  // namespace velink
