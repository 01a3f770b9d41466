/*
 * Every encoder appends big-endian fields to a byte vector. Each tag encoder starts with its
 * four-byte type signature and four zero bytes. Mft and LutAB assemble lut tags from their fields,
 * and LutAB computes its own block offsets. Profile::build writes the header, the tag count and
 * table, then the padded tag data, and patches the offsets and total size. The optional overrides
 * on Tag and Profile replace the computed count, offsets, sizes or declared length, so tests can
 * produce inconsistent profiles.
 */
#pragma once
// Builds small ICC byte fixtures: a header, a tag table and tag data, plus
// encoders for the tag types the reader understands.

#include <cstdint>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cms/icc_layout.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;
namespace layout = cms::icc;

// Most significant byte first, as ICC data is big-endian.
inline void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void put_sig(Bytes& b, const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i]));
}
// This is s15Fixed16, rounded to the nearest unit. Negative values wrap through int32, so −1 is
// written as 0xFFFF0000 and 0.5 as 0x00008000.
inline void put_s15(Bytes& b, double v) { put32(b, uint32_t(int32_t(std::lround(v * 65536.0)))); }
// Overwrites bytes already present, so at + 4 must not exceed the size.
inline void set32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
inline uint32_t get32(const Bytes& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
inline void pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

inline Bytes xyz(double x, double y, double z) {
    Bytes b;
    put_sig(b, "XYZ ");
    put32(b, 0);
    put_s15(b, x);
    put_s15(b, y);
    put_s15(b, z);
    return b;
}

// The entry count comes after the header. Tests use an empty list to build identity curves.
inline Bytes curv(const std::vector<uint16_t>& entries) {
    Bytes b;
    put_sig(b, "curv");
    put32(b, 0);
    put32(b, uint32_t(entries.size()));
    for (uint16_t e : entries) put16(b, e);
    return b;
}

// The type is followed by two reserved bytes. The parameter count is whatever the caller passes;
// it is not matched against the type.
inline Bytes para(uint16_t type, const std::vector<double>& params) {
    Bytes b;
    put_sig(b, "para");
    put32(b, 0);
    put16(b, type);
    put16(b, 0);
    for (double p : params) put_s15(b, p);
    return b;
}

inline Bytes desc(const std::string& ascii, uint32_t count_override = 0xFFFFFFFF) {
    Bytes b;
    put_sig(b, "desc");
    put32(b, 0);
    // The default count includes the trailing NUL. 0xFFFFFFFF marks "no override", so that one
    // value can never be forced as a count.
    put32(b, count_override != 0xFFFFFFFF ? count_override : uint32_t(ascii.size() + 1));
    b.insert(b.end(), ascii.begin(), ascii.end());
    b.push_back(0);
    b.resize(b.size() + 67 + 12, 0);  // empty Unicode and ScriptCode parts
    return b;
}

inline Bytes text(const std::string& s) {
    Bytes b;
    put_sig(b, "text");
    put32(b, 0);
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return b;
}

struct MlucRecord {
    std::string language;  // two letters
    std::u16string text;
};

// The 16-byte header is signature, reserved, record count and record size 12, followed by the
// 12-byte records. String offsets are measured from the tag start, so the first string is at 16 +
// 12n. For example, two records of 3 and 5 code units get offsets 40 and 46.
inline Bytes mluc(const std::vector<MlucRecord>& records) {
    Bytes b;
    put_sig(b, "mluc");
    put32(b, 0);
    put32(b, uint32_t(records.size()));
    put32(b, 12);
    std::size_t data = 16 + 12 * records.size();
    for (const auto& r : records) {
        b.push_back(uint8_t(r.language[0]));
        b.push_back(uint8_t(r.language[1]));
        b.push_back('U');
        b.push_back('S');
        // Lengths and offsets are in bytes, two per UTF-16 code unit. The text itself is written
        // big-endian after all the records.
        put32(b, uint32_t(2 * r.text.size()));
        put32(b, uint32_t(data));
        data += 2 * r.text.size();
    }
    for (const auto& r : records)
        for (char16_t u : r.text) put16(b, uint16_t(u));
    return b;
}

// "mft2" (lut16) or "mft1" (lut8); table values are given already encoded.
struct Mft {
    // in_len and out_len are written only for lut16. For lut8, the caller supplies 256 entries per
    // channel, and every value is narrowed to one byte.
    bool lut16 = true;
    uint8_t in = 3, out = 3, grid = 2;
    std::vector<double> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint16_t in_len = 2, out_len = 2;  // lut16 only
    std::vector<uint16_t> input_tables, clut, output_tables;

    // The layout is the header, the in/out/grid bytes and one pad byte, the nine s15 matrix
    // values, the lut16 entry counts, and then the input tables, CLUT and output tables in that
    // order.
    Bytes build() const {
        Bytes b;
        put_sig(b, lut16 ? "mft2" : "mft1");
        put32(b, 0);
        b.push_back(in);
        b.push_back(out);
        b.push_back(grid);
        b.push_back(0);
        for (double m : matrix) put_s15(b, m);
        auto put = [&](uint16_t v) {
            if (lut16)
                put16(b, v);
            else
                b.push_back(uint8_t(v));
        };
        if (lut16) {
            put16(b, in_len);
            put16(b, out_len);
        }
        for (uint16_t v : input_tables) put(v);
        for (uint16_t v : clut) put(v);
        for (uint16_t v : output_tables) put(v);
        return b;
    }

    // Identity tables and a CLUT of all-equal node values.
    static Mft identity(bool lut16, uint8_t in, uint8_t out, uint8_t grid) {
        // Table entry k is k·top/(n − 1): two entries {0, 65535} for lut16, or 0..255 for lut8.
        // The CLUT holds grid^in nodes, each filled with top/2 on every output.
        Mft m;
        m.lut16 = lut16;
        m.in = in;
        m.out = out;
        m.grid = grid;
        const uint16_t top = lut16 ? 65535 : 255;
        const std::size_t in_len = lut16 ? 2 : 256, out_len = lut16 ? 2 : 256;
        auto table = [&](std::size_t n) {
            std::vector<uint16_t> t;
            for (std::size_t k = 0; k < n; ++k) t.push_back(uint16_t(k * top / (n - 1)));
            return t;
        };
        for (int c = 0; c < in; ++c)
            for (uint16_t v : table(in_len)) m.input_tables.push_back(v);
        std::size_t nodes = 1;
        for (int c = 0; c < in; ++c) nodes *= grid;
        m.clut.assign(nodes * out, top / 2);
        for (int c = 0; c < out; ++c)
            for (uint16_t v : table(out_len)) m.output_tables.push_back(v);
        return m;
    }
};

// "mAB " / "mBA " from pre-encoded element blocks; an empty block is absent.
struct LutAB {
    // The header is zero-filled to kSize, so the offset of any absent element reads 0.
    bool a_to_b = true;
    uint8_t in = 3, out = 3;
    Bytes b_curves, matrix, m_curves, clut, a_curves;

    Bytes build() const {
        Bytes b;
        put_sig(b, a_to_b ? "mAB " : "mBA ");
        put32(b, 0);
        b.push_back(in);
        b.push_back(out);
        put16(b, 0);
        b.resize(layout::lut_ab::kSize, 0);
        namespace ab = layout::lut_ab;
        const std::pair<const Bytes*, std::size_t> blocks[5] = {{&b_curves, ab::kBCurves},
                                                                {&matrix, ab::kMatrix},
                                                                {&m_curves, ab::kMCurves},
                                                                {&clut, ab::kClut},
                                                                {&a_curves, ab::kACurves}};
        // Blocks are appended in the order B, matrix, M, CLUT, A. Each offset is the current size
        // of the tag at that point, and each block is padded to 4 bytes so the next offset is
        // aligned.
        for (const auto& [block, offset_field] : blocks) {
            if (block->empty()) continue;
            set32(b, offset_field, uint32_t(b.size()));
            b.insert(b.end(), block->begin(), block->end());
            pad4(b);
        }
        return b;
    }
};

// n curve elements one after another, each padded to 4 bytes.
inline Bytes curve_set(const std::vector<Bytes>& curves) {
    // Pads after every curve, including the last one.
    Bytes b;
    for (const auto& c : curves) {
        b.insert(b.end(), c.begin(), c.end());
        pad4(b);
    }
    return b;
}

inline Bytes identity_curves(int n) { return curve_set(std::vector<Bytes>(std::size_t(n), curv({}))); }

// Nine s15 matrix values followed by the offsets, normally three.
inline Bytes matrix_block(const std::vector<double>& m9, const std::vector<double>& offsets) {
    Bytes b;
    for (double v : m9) put_s15(b, v);
    for (double v : offsets) put_s15(b, v);
    return b;
}

inline Bytes clut_block(const std::vector<uint8_t>& grid, uint8_t precision, const std::vector<uint16_t>& values) {
    // The header reserves kClutValues bytes, with one grid-point count per input and a precision
    // byte. Precision 1 stores one byte per value, and any other precision stores 16 bits.
    Bytes b(layout::lut_ab::kClutValues, 0);
    for (std::size_t k = 0; k < grid.size(); ++k) b[layout::lut_ab::kClutGridPoints + k] = grid[k];
    b[layout::lut_ab::kClutPrecision] = precision;
    for (uint16_t v : values) {
        if (precision == 1)
            b.push_back(uint8_t(v));
        else
            put16(b, v);
    }
    return b;
}

struct Tag {
    // offset and size, when set, replace only the table entry. The data is still placed and padded
    // as usual.
    std::string signature;
    Bytes data;
    // When set, the table entry uses these instead of the real placement.
    std::optional<uint32_t> offset, size;
};

struct Profile {
    // declared_size and tag_count, when set, replace the computed header size and tag count.
    std::string device_class = "mntr";
    std::string color_space = "RGB ";
    std::string pcs = "XYZ ";
    uint8_t version_major = 4, version_minor = 0x30;
    uint32_t rendering_intent = 0;
    std::vector<Tag> tags;
    std::optional<uint32_t> declared_size;
    std::optional<uint32_t> tag_count;

    Profile& add(std::string sig, Bytes data) {
        // Returns *this so that calls can be chained.
        tags.push_back({std::move(sig), std::move(data), {}, {}});
        return *this;
    }

    Bytes build() const {
        namespace header = layout::header;
        // The header starts zeroed, and the tag count is appended straight after it.
        Bytes b(header::kSize, 0);
        b[header::kVersion] = version_major;
        b[header::kVersion + 1] = version_minor;
        auto sig_at = [&](std::size_t at, const std::string& s) {
            for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(s[i]);
        };
        sig_at(header::kClass, device_class);
        sig_at(header::kColorSpace, color_space);
        sig_at(header::kPcs, pcs);
        sig_at(header::kMagic, "acsp");
        set32(b, header::kRenderingIntent, rendering_intent);
        put32(b, tag_count.value_or(uint32_t(tags.size())));
        // Tag data begins after the table entries for all real tags, even when tag_count declares
        // a different number.
        std::size_t data_at = layout::tag_table::kFirstEntry + layout::tag_table::kEntrySize * tags.size();
        Bytes data;
        for (const auto& t : tags) {
            put_sig(b, t.signature.c_str());
            // The default offset is data_at plus the padded bytes of earlier tags. The default
            // size is the unpadded length of the data.
            put32(b, t.offset.value_or(uint32_t(data_at + data.size())));
            put32(b, t.size.value_or(uint32_t(t.data.size())));
            data.insert(data.end(), t.data.begin(), t.data.end());
            pad4(data);
        }
        b.insert(b.end(), data.begin(), data.end());
        // The size is patched last, once all data has been appended.
        set32(b, header::kProfileSize, declared_size.value_or(uint32_t(b.size())));
        return b;
    }
};

}  // namespace fixture
