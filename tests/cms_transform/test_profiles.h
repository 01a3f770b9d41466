#pragma once
// Small hand-built profiles for pipeline and transform tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cms/profile.h"

namespace cms::testing {

Curve srgb_curve();
// Matrix/TRC RGB with D50-adapted sRGB colorants and the sRGB curve.
Profile srgb_like();
// LUT-based CMYK with a Lab PCS. `tags` selects which of A2B0..2 / B2A0..2
// exist (bit i = tag i); both directions come from a simple ink model.
Profile lut_cmyk(LutKind kind = LutKind::Lut16, unsigned tags = 0b111, uint8_t version_major = 2);
// Gray with a gamma kTRC.
Profile gray(bool pcs_is_lab, double gamma = 2.2);

std::vector<StageKind> kinds(const std::vector<Stage>& stages);
std::string kinds_text(const std::vector<Stage>& stages);

// Whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
std::optional<Profile> load_profile(const std::string& path);

// The system's sRGB profile, or nothing when none is installed.
std::optional<Profile> system_srgb();
inline const char* kDefaultCmykPath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

}  // namespace cms::testing
