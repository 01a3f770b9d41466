#pragma once
// ICC colour space and device class signatures as the engine sees them.

#include <cstdint>
#include <string>

namespace cms {

// Four ASCII bytes as a big-endian number, e.g. sig4("RGB ").
constexpr uint32_t sig4(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// A signature as text, invalid UTF-8 replaced by U+FFFD.
std::string signature_text(uint32_t signature);

enum class ColorSpaceKind : uint8_t {
    Xyz,
    Lab,
    Luv,
    YCbCr,
    Yxy,
    Rgb,
    Gray,
    Hsv,
    Hls,
    Cmyk,
    Cmy,
    Color,    // "2CLR" … "FCLR"; value = channel count 2..15
    Unknown,  // value = the signature
};

struct ColorSpace {
    ColorSpaceKind kind = ColorSpaceKind::Unknown;
    uint32_t value = 0;  // Color: channel count; Unknown: signature; else 0

    constexpr ColorSpace() = default;
    constexpr ColorSpace(ColorSpaceKind k, uint32_t v = 0) : kind(k), value(v) {}

    static ColorSpace from_signature(uint32_t signature);
    // The ICC signature; Color(n) is n as one hex digit followed by "CLR".
    uint32_t signature() const;

    friend constexpr bool operator==(const ColorSpace&, const ColorSpace&) = default;
};

// 3, 1 (Gray), 4 (Cmyk), n (Color(n)) or 0 (Unknown).
uint32_t channel_count(ColorSpace space);

// Variant name, e.g. "Cmyk", "Color(4)", "Unknown(1633837924)".
std::string to_string(ColorSpace space);

enum class ProfileClassKind : uint8_t {
    Input,       // "scnr"
    Display,     // "mntr"
    Output,      // "prtr"
    DeviceLink,  // "link"
    ColorSpace,  // "spac"
    Abstract,    // "abst"
    NamedColor,  // "nmcl"
    Unknown,     // value = the signature
};

struct ProfileClass {
    ProfileClassKind kind = ProfileClassKind::Unknown;
    uint32_t value = 0;  // Unknown: signature; else 0

    constexpr ProfileClass() = default;
    constexpr ProfileClass(ProfileClassKind k, uint32_t v = 0) : kind(k), value(v) {}

    static ProfileClass from_signature(uint32_t signature);
    uint32_t signature() const;

    friend constexpr bool operator==(const ProfileClass&, const ProfileClass&) = default;
};

// Variant name, e.g. "DeviceLink", "Unknown(1633837924)".
std::string to_string(ProfileClass profile_class);

}  // namespace cms
