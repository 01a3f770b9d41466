#pragma once
// Profiles that exist without any file: RGB working spaces, gray spaces, the
// Lab reference space of the gamut check and the default printer profile.

#include <cstdint>
#include <span>
#include <string_view>

#include "cms/profile.h"

namespace cms {

enum class BuiltinProfile : std::uint8_t {
    Srgb = 0,
    DisplayP3 = 1,
    AdobeRgbCompatible = 2,
    ProPhotoCompatible = 3,
    LinearSrgb = 4,
    AcesCg = 5,
    Rec2020 = 6,
    GrayGamma22 = 7,
    SGray = 8,
    DotGain20 = 9,
    LabD50Identity = 10,
    CoatedCmyk = 11,
};

inline constexpr int kBuiltinProfileCount = 12;

// Built on the first request in a process, then shared read-only for the rest
// of it. Safe to call from any thread: concurrent first requests wait for the
// one builder. Every built-in carries its own `raw_icc` for embedding.
const Profile& builtin_profile(BuiltinProfile which);

// The description text stored in the profile, without building it.
std::string_view builtin_description(BuiltinProfile which);

}  // namespace cms
