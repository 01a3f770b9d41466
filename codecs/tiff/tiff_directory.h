#pragma once
// Lays out one TIFF image directory (classic or BigTIFF, little-endian):
// entries sorted by tag, values that do not fit the entry stored after it.

#include <cstdint>
#include <span>
#include <vector>

namespace codecs::tiff {

enum class FieldType : std::uint16_t {
    Short = 3,
    Long = 4,
    Rational = 5,
    Undefined = 7,
    Long8 = 16,
};

struct Field {
    std::uint16_t tag = 0;
    FieldType type = FieldType::Short;
    std::uint64_t count = 0;
    std::vector<std::uint8_t> value;  // little-endian, count × size of the type
};

Field shorts(std::uint16_t tag, std::span<const std::uint16_t> values);
Field longs(std::uint16_t tag, std::span<const std::uint32_t> values);
Field long8s(std::uint16_t tag, std::span<const std::uint64_t> values);
Field rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
Field undefined(std::uint16_t tag, std::span<const std::uint8_t> bytes);

// Size of the directory with its out-of-line values.
std::uint64_t directory_size(std::span<const Field> fields, bool big);

// Appends the directory, followed by its out-of-line values; the directory
// starts at file offset `at` (even). Fields must be sorted by tag.
void append_directory(std::vector<std::uint8_t>& out, std::span<const Field> fields, bool big, std::uint64_t at);

}  // namespace codecs::tiff
