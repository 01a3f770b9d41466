/*
 * Builds TIFF directory entries as little-endian bytes and lays out one whole directory. The field
 * helpers encode their values into Field::value with the entry's type and count. directory_size
 * predicts exactly what append_directory will write, using the same header arithmetic and even
 * padding, so a caller can reserve the space or fix offsets before writing. append_directory
 * writes the entries, then the values too large for an entry, in the same field order.
 */
#include "codecs/tiff/tiff_directory.h"

namespace codecs::tiff {
namespace {

// Writes the low byte first; for example, 0x0102 with 2 bytes gives 02 01.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// Rounds up to an even size (5 becomes 6) so every out-of-line value starts on a word boundary.
std::uint64_t padded(std::uint64_t size) { return size + (size & 1); }

}  // namespace

Field shorts(std::uint16_t tag, std::span<const std::uint16_t> values) {
    Field f{tag, FieldType::Short, values.size(), {}};
    for (auto v : values) put_le(f.value, v, 2);
    return f;
}

Field longs(std::uint16_t tag, std::span<const std::uint32_t> values) {
    Field f{tag, FieldType::Long, values.size(), {}};
    for (auto v : values) put_le(f.value, v, 4);
    return f;
}

Field long8s(std::uint16_t tag, std::span<const std::uint64_t> values) {
    Field f{tag, FieldType::Long8, values.size(), {}};
    for (auto v : values) put_le(f.value, v, 8);
    return f;
}

Field rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    Field f{tag, FieldType::Rational, 1, {}};
    put_le(f.value, numerator, 4);
    put_le(f.value, denominator, 4);
    return f;
}

Field undefined(std::uint16_t tag, std::span<const std::uint8_t> bytes) {
    return {tag, FieldType::Undefined, bytes.size(), {bytes.begin(), bytes.end()}};
}

std::uint64_t directory_size(std::span<const Field> fields, bool big) {
    const std::uint64_t inline_bytes = big ? 8 : 4;
    // A classic directory has a 2-byte count, 12-byte entries and a 4-byte next offset; BigTIFF
    // has 8, 20 and 8. For example, 10 classic fields take 2 + 120 + 4 = 126 bytes before any
    // out-of-line values.
    std::uint64_t size = big ? 8 + 20 * fields.size() + 8 : 2 + 12 * fields.size() + 4;
    for (const Field& f : fields)
        if (f.value.size() > inline_bytes) size += padded(f.value.size());
    return size;
}

void append_directory(std::vector<std::uint8_t>& out, std::span<const Field> fields, bool big, std::uint64_t at) {
    const int offset_bytes = big ? 8 : 4;
    const std::size_t inline_bytes = std::size_t(offset_bytes);
    // The first out-of-line value goes right after the entry table and the next-directory offset.
    std::uint64_t next_value = at + (big ? 8 + 20 * fields.size() + 8 : 2 + 12 * fields.size() + 4);

    put_le(out, fields.size(), big ? 8 : 2);
    std::vector<std::size_t> value_offsets;
    for (const Field& f : fields) {
        put_le(out, f.tag, 2);
        put_le(out, std::uint16_t(f.type), 2);
        put_le(out, f.count, offset_bytes);
        // A value that fits is stored in the entry, left-justified and zero-filled; one Short
        // takes 2 bytes plus 2 zero bytes in classic TIFF.
        if (f.value.size() <= inline_bytes) {
            out.insert(out.end(), f.value.begin(), f.value.end());
            put_le(out, 0, int(inline_bytes - f.value.size()));
        } else {
            put_le(out, next_value, offset_bytes);
            next_value += padded(f.value.size());
        }
    }
    put_le(out, 0, offset_bytes);  // no next directory
    // Values are written in the same order their offsets were assigned, with the same padding, so
    // each stored offset points at its own value.
    for (const Field& f : fields) {
        if (f.value.size() <= inline_bytes) continue;
        out.insert(out.end(), f.value.begin(), f.value.end());
        if (f.value.size() & 1) out.push_back(0);
    }
}

}  // namespace codecs::tiff
