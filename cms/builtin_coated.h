#pragma once
// The default printer profile as the program stores it, and how it is
// loaded: parsed from the stored bytes, or synthesised afresh when those
// cannot be read.

#include <cstdint>
#include <span>

#include "cms/profile.h"

namespace cms {

// The ICC bytes produced by synthesize_coated_cmyk and write_profile,
// embedded at build time (empty when the build carries none).
std::span<const uint8_t> stored_coated_cmyk_icc();

// Parses `stored`; if that fails, synthesises and writes the profile and
// returns it parsed from those fresh bytes, so both paths give the same
// profile. `raw_icc` is always the bytes the profile was read from.
Profile load_coated_cmyk(std::span<const uint8_t> stored);

}  // namespace cms
