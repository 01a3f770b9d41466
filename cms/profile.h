#pragma once
// The in-memory model of an ICC profile and its reader.
//
// A Profile is plain data, built once (by parse_profile or by the built-in
// constructors) and read-only afterwards; hand it around as
// `const Profile&` or `std::shared_ptr<const Profile>`. Copies share the
// bytes it was read from.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cms/color_space.h"
#include "cms/curve.h"
#include "cms/engine_math.h"
#include "cms/result.h"
#include "cms/lut_tag.h"

namespace cms {

inline constexpr Xyz kD50 = {0.9642, 1.0, 0.8249};

struct Profile {
    uint8_t version_major = 0;
    uint8_t version_minor = 0;   // minor and revision nibbles as stored
    ProfileClass profile_class;  // `class` in ICC terms
    uint32_t class_signature = 0;
    ColorSpace color_space;   // data colour space
    bool pcs_is_lab = false;  // anything but "Lab " means XYZ
    uint8_t rendering_intent = 0;
    Xyz media_white = kD50;                       // "wtpt", D50 when absent
    std::optional<Xyz> black_point;               // "bkpt"
    std::optional<Matrix3> chromatic_adaptation;  // "chad"
    // Column j is the XYZ of colorant j (rows X, Y, Z).
    std::optional<Matrix3> colorants;
    std::optional<std::array<Curve, 3>> rgb_trc;
    std::optional<Curve> gray_trc;
    std::array<std::optional<LutTag>, 3> a_to_b;  // A2B0, A2B1, A2B2
    std::array<std::optional<LutTag>, 3> b_to_a;  // B2A0, B2A1, B2A2
    std::string description;
    std::string copyright;
    // Every byte handed to the reader (not cut to the declared size), or the
    // writer's bytes for a built-in profile; embedded into output files.
    std::shared_ptr<const std::vector<uint8_t>> raw_icc;
};

// Reads an ICC.1 version 2 or 4 profile. Strict about structure, lenient
// about optional content; never reads outside `bytes`.
Result<Profile> parse_profile(std::span<const uint8_t> bytes);

// "[X, Y, Z]" with each number in its shortest exact form with at least one
// fractional digit, e.g. "[0.9642, 1.0, 0.8249]".
std::string format_white(const Xyz& white);

// Shortest decimal that reads back as the same double, with at least one
// fractional digit, never in exponent form ("1.0", "0.9642", "0.0000152587890625").
std::string format_number(double value);

}  // namespace cms
