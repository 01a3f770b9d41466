/*
 * Maps ICC colour space and profile class signatures to the engine's kind-plus-value form and
 * back, using two tables scanned linearly. Signatures missing from a table keep their raw value in
 * an Unknown entry, so signature() returns exactly what from_signature was given. The nCLR family
 * is decoded separately into a channel count. channel_count and to_string read the same tables.
 */
#include "cms/color_space.h"

#include <array>

#include "cms/text_codec.h"

namespace cms {

std::string signature_text(uint32_t sig) {
    // Most significant byte first, so sig4("RGB ") prints as "RGB ".
    const std::array<uint8_t, 4> b = {uint8_t(sig >> 24), uint8_t(sig >> 16), uint8_t(sig >> 8), uint8_t(sig)};
    return text::utf8_lossy(b);
}

namespace {

struct SpaceEntry {
    ColorSpaceKind kind;
    uint32_t signature;
    uint32_t channels;
    const char* name;
};

// Each entry ties a kind to its signature, channel count and printed name. from_signature,
// signature, channel_count and to_string all scan this one table, so one new row covers all four.
constexpr SpaceEntry kSpaces[] = {
    {ColorSpaceKind::Xyz, sig4("XYZ "), 3, "Xyz"},   {ColorSpaceKind::Lab, sig4("Lab "), 3, "Lab"},
    {ColorSpaceKind::Luv, sig4("Luv "), 3, "Luv"},   {ColorSpaceKind::YCbCr, sig4("YCbr"), 3, "YCbCr"},
    {ColorSpaceKind::Yxy, sig4("Yxy "), 3, "Yxy"},   {ColorSpaceKind::Rgb, sig4("RGB "), 3, "Rgb"},
    {ColorSpaceKind::Gray, sig4("GRAY"), 1, "Gray"}, {ColorSpaceKind::Hsv, sig4("HSV "), 3, "Hsv"},
    {ColorSpaceKind::Hls, sig4("HLS "), 3, "Hls"},   {ColorSpaceKind::Cmyk, sig4("CMYK"), 4, "Cmyk"},
    {ColorSpaceKind::Cmy, sig4("CMY "), 3, "Cmy"},
};

struct ClassEntry {
    ProfileClassKind kind;
    uint32_t signature;
    const char* name;
};

constexpr ClassEntry kClasses[] = {
    {ProfileClassKind::Input, sig4("scnr"), "Input"},
    {ProfileClassKind::Display, sig4("mntr"), "Display"},
    {ProfileClassKind::Output, sig4("prtr"), "Output"},
    {ProfileClassKind::DeviceLink, sig4("link"), "DeviceLink"},
    {ProfileClassKind::ColorSpace, sig4("spac"), "ColorSpace"},
    {ProfileClassKind::Abstract, sig4("abst"), "Abstract"},
    {ProfileClassKind::NamedColor, sig4("nmcl"), "NamedColor"},
};

constexpr uint32_t kClr = 0x434C52;  // "CLR" in the low three bytes

}  // namespace

ColorSpace ColorSpace::from_signature(uint32_t sig) {
    for (const auto& e : kSpaces)
        if (e.signature == sig) return ColorSpace(e.kind);
    // Only digits 2 to 9 and uppercase A to F are accepted, giving channel counts 2..15; "1CLR" or
    // "aCLR" fall through to Unknown.
    if ((sig & 0xFFFFFF) == kClr) {
        const uint8_t digit = uint8_t(sig >> 24);
        if (digit >= '2' && digit <= '9') return ColorSpace(ColorSpaceKind::Color, digit - '0');
        if (digit >= 'A' && digit <= 'F') return ColorSpace(ColorSpaceKind::Color, digit - 'A' + 10);
    }
    return ColorSpace(ColorSpaceKind::Unknown, sig);
}

uint32_t ColorSpace::signature() const {
    for (const auto& e : kSpaces)
        if (e.kind == kind) return e.signature;
    if (kind == ColorSpaceKind::Color) {
        // Example: value 12 gives 'A' + 2 = 'C', so the signature is "CCLR".
        const uint32_t digit = value < 10 ? '0' + value : 'A' + (value - 10);
        return (digit << 24) | kClr;
    }
    return value;
}

uint32_t channel_count(ColorSpace space) {
    for (const auto& e : kSpaces)
        if (e.kind == space.kind) return e.channels;
    if (space.kind == ColorSpaceKind::Color) return space.value;
    return 0;
}

std::string to_string(ColorSpace space) {
    for (const auto& e : kSpaces)
        if (e.kind == space.kind) return e.name;
    if (space.kind == ColorSpaceKind::Color) return "Color(" + std::to_string(space.value) + ")";
    return "Unknown(" + std::to_string(space.value) + ")";
}

ProfileClass ProfileClass::from_signature(uint32_t sig) {
    for (const auto& e : kClasses)
        if (e.signature == sig) return ProfileClass(e.kind);
    // Unrecognised class signatures are kept, so signature() returns them unchanged.
    return ProfileClass(ProfileClassKind::Unknown, sig);
}

uint32_t ProfileClass::signature() const {
    for (const auto& e : kClasses)
        if (e.kind == kind) return e.signature;
    return value;
}

std::string to_string(ProfileClass profile_class) {
    for (const auto& e : kClasses)
        if (e.kind == profile_class.kind) return e.name;
    return "Unknown(" + std::to_string(profile_class.value) + ")";
}

}  // namespace cms
