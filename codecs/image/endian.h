/*
 * Assembles 16- and 32-bit unsigned integers from byte spans in little- or big-endian order, and a
 * float from its 32 bits; get16, get32 and get_f32 pick the order from a flag at run time.
 */
#pragma once
// Fixed-width integers read from file bytes in either byte order. Callers
// check that the bytes are there first.

#include <cstdint>
#include <cstring>
#include <span>

namespace codecs {

inline std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    // For example, bytes 0x34 then 0x12 give 0x1234.
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t((b[at] << 8) | b[at + 1]);
}
inline std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    // The last byte needs no cast; it is promoted and OR'd into the uint32 value.
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at, bool big) {
    return big ? be16(b, at) : le16(b, at);
}
inline std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at, bool big) {
    return big ? be32(b, at) : le32(b, at);
}
inline float get_f32(std::span<const std::uint8_t> b, std::size_t at, bool big) {
    const std::uint32_t bits = get32(b, at, big);
    float value;
    // memcpy copies the bit pattern into the float without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace codecs
