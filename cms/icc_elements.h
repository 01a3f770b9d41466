#pragma once
// Encoders of the ICC tag elements the profile writer emits. Each returns the
// element's bytes without trailing padding, or nothing when the data fits no
// layout that can be written.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cms/profile.h"

namespace cms::icc {

// "mluc" with one en-US record holding the text as UTF-16BE.
std::vector<uint8_t> text_element(std::string_view utf8);
std::vector<uint8_t> xyz_element(const Xyz& xyz);
// "sf32" with nine entries, row-major.
std::vector<uint8_t> sf32_element(const Matrix3& m);
// "curv" for identity and tables, "para" for gamma and parametric curves.
std::vector<uint8_t> curve_element(const Curve& curve);

enum class LutDirection { AToB, BToA };

// "mft1"/"mft2" for Lut8/Lut16 tags, "mAB "/"mBA " for LutAB tags.
std::optional<std::vector<uint8_t>> lut_element(const LutTag& tag, LutDirection direction);

}  // namespace cms::icc
