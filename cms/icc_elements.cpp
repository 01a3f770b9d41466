/*
 * Serializes curves, text, XYZ values, matrices and LUT tags into ICC element bytes through an
 * IccBuffer; each public encoder fills a fresh buffer and returns its bytes. lut_element checks
 * channel counts, then matches the stage list against one of two shapes. The first is the
 * lut8/lut16 shape: an optional matrix, input curves, CLUT, then output curves. The second is the
 * lutAtoB/lutBtoA block order held in AbParts. A stage list that fits neither shape yields
 * nullopt. Curves are written by curve_into, which curve sets reuse with 4-byte padding so the
 * reader can step from one curve to the next.
 */
#include "cms/icc_elements.h"

#include <algorithm>
#include <cstddef>

#include "cms/icc_layout.h"
#include "cms/icc_writer_buffer.h"

namespace cms::icc {
namespace {

// The replacement character substituted for every malformed UTF-8 sequence.
constexpr uint32_t kNoCodePoint = 0xFFFD;

// Decodes UTF-8, replacing malformed sequences by U+FFFD, into UTF-16 units.
std::vector<uint16_t> utf16_units(std::string_view s) {
    std::vector<uint16_t> units;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<uint8_t>(s[i]);
        uint32_t cp = kNoCodePoint;
        std::size_t len = 1;
        // len is the sequence length implied by the lead byte, and min is the smallest code point
        // that length may encode, so overlong forms such as C0 80 are rejected.
        uint32_t min = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte or a 0xF8..0xFF lead byte starts no sequence and is
            // consumed alone as U+FFFD.
            len = 0;
        }
        if (len > 1) {
            std::size_t k = 1;
            // Stops at the first non-continuation byte or at the end of the string, leaving k as
            // the number of bytes actually taken.
            for (; k < len && i + k < s.size(); ++k) {
                const auto b = static_cast<uint8_t>(s[i + k]);
                if ((b & 0xC0) != 0x80) break;
                cp = (cp << 6) | (b & 0x3F);
            }
            // Truncated, overlong, out-of-range or surrogate results become one U+FFFD covering
            // only the bytes read, so the byte that broke the sequence is decoded again. For
            // example, E2 41 yields U+FFFD then 'A'.
            if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = kNoCodePoint;
                len = std::max<std::size_t>(k, 1);
            }
        } else if (len == 0) {
            len = 1;
        }
        i += len;
        // Code points above the BMP are split into a surrogate pair: U+1F600 becomes 0xD83D then
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
    }
    return units;
}

void signature(IccBuffer& out, const char (&s)[5]) { out.u32(sig4(s)); }

// Writes the element without trailing padding. Identity is a curv with count 0, and a plain gamma
// is a para of function type 0 with its one parameter.
void curve_into(IccBuffer& out, const Curve& curve) {
    switch (curve.kind) {
        case CurveKind::Identity:
            signature(out, "curv");
            out.zeros(4);
            out.u32(0);
            return;
        case CurveKind::Gamma:
            signature(out, "para");
            out.zeros(4);
            out.u16(0);
            out.zeros(2);
            out.s15f16(curve.gamma);
            return;
        case CurveKind::Parametric: {
            // Clamping keeps the kParameterCount index in range, so any larger function type is
            // written as type 4 with seven parameters.
            const uint16_t type = std::min(curve.function_type, para::kMaxFunctionType);
            signature(out, "para");
            out.zeros(4);
            out.u16(type);
            out.zeros(2);
            for (std::size_t p = 0; p < para::kParameterCount[type]; ++p) out.s15f16(curve.params[p]);
            return;
        }
        case CurveKind::Table: {
            // One stored entry would read back as a gamma exponent, so a
            // constant single-sample table is written as two equal samples.
            std::vector<float> samples = curve.table;
            if (samples.size() == 1) samples.push_back(samples[0]);
            signature(out, "curv");
            out.zeros(4);
            out.u32(static_cast<uint32_t>(samples.size()));
            for (float v : samples) out.unorm16(v);
            return;
        }
    }
}

// Gives the preferred lut16 table length for a curve: a table keeps its own length, analytic
// curves use 1024 samples, and identity needs only its two endpoints.
std::size_t natural_length(const Curve& c) {
    switch (c.kind) {
        case CurveKind::Table: return c.table.size();
        case CurveKind::Gamma:
        case CurveKind::Parametric: return 1024;
        case CurveKind::Identity: return 2;
    }
    return 2;
}

// Returns a table unchanged when its length already matches n, instead of resampling it.
std::vector<float> samples_of(const Curve& c, std::size_t n) {
    if (c.kind == CurveKind::Table && c.table.size() == n) return c.table;
    return c.sample(n);
}

bool is_curves(const Stage& s, std::size_t count) { return s.kind == StageKind::Curves && s.curves.size() == count; }

bool is_matrix3(const Stage& s, bool with_offsets) {
    return s.kind == StageKind::Matrix && s.matrix.rows == 3 && s.matrix.columns == 3 &&
           s.matrix.coefficients.size() == 9 && (!with_offsets || s.matrix.offsets.size() >= 3);
}

// Each grid count must fit in the single grid-point byte that both LUT writers emit.
bool is_clut(const Stage& s, std::size_t inputs, std::size_t outputs) {
    if (s.kind != StageKind::Clut || !s.clut || s.clut->input_channels() != inputs ||
        s.clut->output_channels() != outputs)
        return false;
    for (uint32_t g : s.clut->grid())
        if (g < 1 || g > 255) return false;
    return true;
}

// Accepts exactly three stages (input curves, CLUT, output curves), or four with a leading 3×3
// matrix on three inputs. Because lut8/lut16 store one grid count for all dimensions, the CLUT
// grid must be uniform.
std::optional<std::vector<uint8_t>> lut16_or_8(const LutTag& tag) {
    const std::size_t in = tag.input_channels, out_count = tag.output_channels;
    const auto& st = tag.stages;
    const Stage* matrix = nullptr;
    std::size_t first = 0;
    if (st.size() == 4) {
        if (in != 3 || !is_matrix3(st[0], false)) return std::nullopt;
        matrix = &st[0];
        first = 1;
    } else if (st.size() != 3) {
        return std::nullopt;
    }
    const Stage& input_curves = st[first];
    const Stage& clut_stage = st[first + 1];
    const Stage& output_curves = st[first + 2];
    if (!is_curves(input_curves, in) || !is_clut(clut_stage, in, out_count) || !is_curves(output_curves, out_count))
        return std::nullopt;
    const Clut& clut = *clut_stage.clut;
    const uint32_t grid = clut.grid()[0];
    if (!std::all_of(clut.grid().begin(), clut.grid().end(), [&](uint32_t g) { return g == grid; }))
        return std::nullopt;

    const bool wide = tag.kind == LutKind::Lut16;
    // lut8 tables are always 256 entries long. lut16 uses the longest natural length among the
    // curves, clamped to 2..4096, so a set of identity curves alone gives 2.
    auto table_length = [&](const Stage& curves) -> std::size_t {
        if (!wide) return lut8_16::kLut8TableLength;
        std::size_t n = limit::kMinLut16Entries;
        for (const Curve& c : curves.curves) n = std::max(n, natural_length(c));
        return std::clamp(n, limit::kMinLut16Entries, limit::kMaxLut16Entries);
    };
    const std::size_t n = table_length(input_curves), m = table_length(output_curves);

    IccBuffer out;
    out.u32(wide ? sig4("mft2") : sig4("mft1"));
    out.zeros(4);
    out.u8(static_cast<uint32_t>(in));
    out.u8(static_cast<uint32_t>(out_count));
    out.u8(grid);
    out.zeros(1);
    // i % 4 == 0 picks indices 0, 4 and 8, the diagonal of a row-major 3×3, so a tag without a
    // matrix stage gets the identity.
    for (int i = 0; i < 9; ++i) {
        const double identity = i % 4 == 0 ? 1.0 : 0.0;
        out.s15f16(matrix ? matrix->matrix.coefficients[i] : identity);
    }
    // Values are 16-bit in mft2 and 8-bit in mft1, written in the order input tables, CLUT, output
    // tables.
    auto value = [&](float v) { wide ? out.unorm16(v) : out.unorm8(v); };
    if (wide) {
        out.u16(static_cast<uint32_t>(n));
        out.u16(static_cast<uint32_t>(m));
    }
    for (const Curve& c : input_curves.curves)
        for (float v : samples_of(c, n)) value(v);
    for (float v : clut.samples()) value(v);
    for (const Curve& c : output_curves.curves)
        for (float v : samples_of(c, m)) value(v);
    return out.take();
}

void curve_set_into(IccBuffer& out, const Stage& curves) {
    for (const Curve& c : curves.curves) {
        curve_into(out, c);
        // Padding each curve to a multiple of 4 matches the reader's (size + 3) / 4 * 4 step to
        // the next curve.
        out.pad4();
    }
}

// The ICC processing order of lutAB stages, as pointers into the stage list.
struct AbParts {
    // A null member marks a block the tag lacks; its offset field is then left 0.
    const Stage* a_curves = nullptr;
    const Stage* clut = nullptr;
    const Stage* m_curves = nullptr;
    const Stage* matrix = nullptr;
    const Stage* b_curves = nullptr;
};

// AToB order is A curves with CLUT, then M curves with matrix, then B curves. The first two pairs
// are optional, but without a CLUT the channel count cannot change. Every stage must be consumed.
std::optional<AbParts> match_atob(const LutTag& tag) {
    const auto& st = tag.stages;
    const std::size_t in = tag.input_channels, out = tag.output_channels;
    AbParts p;
    std::size_t i = 0;
    if (i + 1 < st.size() && is_curves(st[i], in) && is_clut(st[i + 1], in, out)) {
        p.a_curves = &st[i];
        p.clut = &st[i + 1];
        i += 2;
    } else if (in != out) {
        return std::nullopt;
    }
    // The matrix pair is only possible on three outputs, and its matrix must carry three offsets
    // for the matrix block.
    if (i + 1 < st.size() && out == 3 && is_curves(st[i], 3) && is_matrix3(st[i + 1], true)) {
        p.m_curves = &st[i];
        p.matrix = &st[i + 1];
        i += 2;
    }
    if (i + 1 != st.size() || !is_curves(st[i], out)) return std::nullopt;
    p.b_curves = &st[i];
    return p;
}

// BToA mirrors AToB: B curves first, then an optional matrix with M curves on three inputs, then
// an optional CLUT with A curves. Any leftover stage rejects the match.
std::optional<AbParts> match_btoa(const LutTag& tag) {
    const auto& st = tag.stages;
    const std::size_t in = tag.input_channels, out = tag.output_channels;
    AbParts p;
    std::size_t i = 0;
    if (st.empty() || !is_curves(st[0], in)) return std::nullopt;
    p.b_curves = &st[0];
    i = 1;
    if (i + 1 < st.size() && in == 3 && is_matrix3(st[i], true) && is_curves(st[i + 1], 3)) {
        p.matrix = &st[i];
        p.m_curves = &st[i + 1];
        i += 2;
    }
    if (i + 1 < st.size() && is_clut(st[i], in, out) && is_curves(st[i + 1], out)) {
        p.clut = &st[i];
        p.a_curves = &st[i + 1];
        i += 2;
    } else if (in != out) {
        return std::nullopt;
    }
    if (i != st.size()) return std::nullopt;
    return p;
}

std::optional<std::vector<uint8_t>> lut_ab_element(const LutTag& tag, LutDirection direction) {
    const auto parts = direction == LutDirection::AToB ? match_atob(tag) : match_btoa(tag);
    if (!parts) return std::nullopt;

    IccBuffer out;
    out.u32(direction == LutDirection::AToB ? sig4("mAB ") : sig4("mBA "));
    out.zeros(4);
    out.u8(tag.input_channels);
    out.u8(tag.output_channels);
    // Fills the header out to kSize. The five block offset fields stay 0 unless place patches
    // them.
    out.zeros(lut_ab::kSize - out.size());  // reserved, then block offsets patched below
    // Records the current buffer length in the block's offset field before writing the block, so
    // each offset points at that block's first byte.
    auto place = [&](std::size_t offset_field, auto&& write) {
        out.patch_u32(offset_field, static_cast<uint32_t>(out.size()));
        write();
    };
    place(lut_ab::kBCurves, [&] { curve_set_into(out, *parts->b_curves); });
    if (parts->matrix) {
        place(lut_ab::kMatrix, [&] {
            const StageMatrix& m = parts->matrix->matrix;
            for (double v : m.coefficients) out.s15f16(v);
            for (int r = 0; r < 3; ++r) out.s15f16(m.offsets[r]);
        });
    }
    if (parts->m_curves) place(lut_ab::kMCurves, [&] { curve_set_into(out, *parts->m_curves); });
    if (parts->clut) {
        place(lut_ab::kClut, [&] {
            const Clut& clut = *parts->clut->clut;
            // The sixteen grid bytes hold one count per input dimension, and unused dimensions get
            // 0.
            for (std::size_t d = 0; d < lut_ab::kClutMaxDimensions; ++d)
                out.u8(d < clut.grid().size() ? clut.grid()[d] : 0);
            // Precision 2 declares the CLUT values below as 16-bit.
            out.u8(2);
            out.zeros(3);
            for (float v : clut.samples()) out.unorm16(v);
            out.pad4();
        });
    }
    if (parts->a_curves) place(lut_ab::kACurves, [&] { curve_set_into(out, *parts->a_curves); });
    return out.take();
}

}  // namespace

// Writes a single en-US record whose text length is in bytes (2 per UTF-16 unit). Its offset is 16
// + 12 = 28, placing the text directly after the one record.
std::vector<uint8_t> text_element(std::string_view utf8) {
    const std::vector<uint16_t> units = utf16_units(utf8);
    IccBuffer out;
    signature(out, "mluc");
    out.zeros(4);
    out.u32(1);
    out.u32(mluc::kRecordSize);
    // Language and country are two ASCII letters each, packed high byte first into one 16-bit
    // value.
    out.u16(('e' << 8) | 'n');
    out.u16(('U' << 8) | 'S');
    out.u32(static_cast<uint32_t>(2 * units.size()));
    out.u32(mluc::kRecords + mluc::kRecordSize);
    for (uint16_t u : units) out.u16(u);
    return out.take();
}

namespace {

// "XYZ " and "sf32" share one layout: signature, reserved, s15Fixed16 values.
template <typename Values>
std::vector<uint8_t> s15f16_array_element(const char (&type)[5], const Values& values) {
    IccBuffer out;
    signature(out, type);
    out.zeros(4);
    // Writes three values for an Xyz and nine for a Matrix3, in iteration order.
    for (double v : values) out.s15f16(v);
    return out.take();
}

}  // namespace

std::vector<uint8_t> xyz_element(const Xyz& xyz) { return s15f16_array_element("XYZ ", xyz); }

std::vector<uint8_t> sf32_element(const Matrix3& m) { return s15f16_array_element("sf32", m); }

std::vector<uint8_t> curve_element(const Curve& curve) {
    IccBuffer out;
    curve_into(out, curve);
    return out.take();
}

// Channel counts outside 1..15 are rejected before any stage matching.
std::optional<std::vector<uint8_t>> lut_element(const LutTag& tag, LutDirection direction) {
    if (tag.input_channels < 1 || tag.input_channels > limit::kMaxChannels || tag.output_channels < 1 ||
        tag.output_channels > limit::kMaxChannels)
        return std::nullopt;
    if (tag.kind == LutKind::LutAB) return lut_ab_element(tag, direction);
    return lut16_or_8(tag);
}

}  // namespace cms::icc
