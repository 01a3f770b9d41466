#pragma once
// Serialises a Profile as deterministic ICC.1 version 4.3 bytes: fixed
// creation date, no profile ID, fixed tag order, 4-byte aligned tag data and
// one copy of tag data shared by every tag whose data is identical.

#include <cstdint>
#include <vector>

#include "cms/profile.h"

namespace cms {

// LUT tags whose stages fit none of the lut8/lut16/lutAB layouts are left out.
std::vector<uint8_t> write_profile(const Profile& profile);

}  // namespace cms
