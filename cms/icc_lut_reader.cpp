/*
 * Decodes ICC LUT elements (mft1, mft2, mAB, mBA) into a LutTag whose stage list runs in
 * processing order, the same shape the element writer matches against. read_lut dispatches on the
 * type signature. lut8/lut16 data is read sequentially from fixed offsets, while lutAB blocks are
 * located through their offset fields and decoded by read_curve_set, read_matrix_block and
 * read_clut_block. Reads are guarded by has() bounds checks, and channel counts, table lengths and
 * CLUT sizes are capped by the limits. Failures propagate as CmsError results through VELMORA_TRY.
 */
#include "cms/icc_lut_reader.h"

#include <cmath>

#include "cms/color_space.h"
#include "cms/icc_curve_reader.h"
#include "cms/icc_layout.h"

namespace cms::icc {

namespace {

bool valid_channels(uint8_t n) { return n >= 1 && n <= limit::kMaxChannels; }

// Product of the grid counts times the outputs, or 0 when it exceeds the
// CLUT limit (the product cannot overflow before that check).
std::size_t clut_values(const std::vector<uint32_t>& grid, uint32_t outputs) {
    // Starting from the output count, 3 inputs of 17 points with 4 outputs give 4·17·17·17 =
    // 19,652 values. Checking after each multiply keeps n bounded because every grid count
    // reaching here comes from one byte.
    std::size_t n = outputs;
    for (uint32_t c : grid) {
        n *= c;
        if (n > limit::kMaxClutValues) return 0;
    }
    return n;
}

std::vector<double> read_matrix9(const Bytes& d, std::size_t at) {
    std::vector<double> m(9);
    for (std::size_t k = 0; k < 9; ++k) m[k] = d.s15f16(at + 4 * k);
    return m;
}

bool is_identity3(const std::vector<double>& m) {
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::fabs(m[r * 3 + c] - (r == c ? 1.0 : 0.0)) > 1e-6) return false;
    return true;
}

// lut8 and lut16.
Result<LutTag> read_mft(const Bytes& d, bool lut16, LutDirection direction) {
    // has(kGridPoints + 1) covers the three one-byte fields at 8, 9 and 10.
    if (!d.has(lut8_16::kGridPoints + 1)) return CmsError::truncated();
    const uint8_t in = d.u8(lut8_16::kInputChannels), out = d.u8(lut8_16::kOutputChannels),
                  grid = d.u8(lut8_16::kGridPoints);
    if (!valid_channels(in) || !valid_channels(out) || grid < 1) return CmsError::invalid("bad lut dimensions");
    // 48 bytes cover the matrix at 12..47; the lut8 tables begin right after it.
    if (!d.has(lut8_16::kLut8Tables)) return CmsError::truncated();
    std::vector<double> matrix = read_matrix9(d, lut8_16::kMatrix);

    std::size_t in_len = lut8_16::kLut8TableLength, out_len = lut8_16::kLut8TableLength;
    std::size_t at = lut8_16::kLut8Tables, width = 1;
    float scale = 255.0f;
    if (lut16) {
        if (!d.has(lut8_16::kLut16Tables)) return CmsError::truncated();
        // lut16 stores its two table lengths at 48 and 50, and its tables start at 52.
        in_len = d.u16(lut8_16::kLut16InputEntries);
        out_len = d.u16(lut8_16::kLut16OutputEntries);
        auto valid_length = [](std::size_t n) { return n >= limit::kMinLut16Entries && n <= limit::kMaxLut16Entries; };
        if (!valid_length(in_len) || !valid_length(out_len)) return CmsError::invalid("bad lut16 table size");
        at = lut8_16::kLut16Tables;
        width = 2;
        scale = 65535.0f;
    }
    // value(k) reads relative to the current position at, so each block must advance at before the
    // next block is read.
    auto value = [&](std::size_t k) { return float(width == 2 ? d.u16(at + 2 * k) : d.u8(at + k)) / scale; };
    auto read_tables = [&](std::size_t count, std::size_t length, std::vector<Curve>& curves) {
        for (std::size_t c = 0; c < count; ++c) {
            std::vector<float> t(length);
            for (std::size_t k = 0; k < length; ++k) t[k] = value(c * length + k);
            curves.push_back(Curve::from_table(std::move(t)));
        }
        at += count * length * width;
    };

    // Three lut16 inputs of 4096 entries need 3·4096·2 = 24,576 bytes.
    if (!d.has(at, in * in_len * width)) return CmsError::truncated();
    std::vector<Curve> input_curves;
    read_tables(in, in_len, input_curves);

    // lut8/lut16 use one grid count for every input dimension.
    const std::vector<uint32_t> dims(in, grid);
    const std::size_t n_values = clut_values(dims, out);
    if (n_values == 0) return CmsError::invalid("CLUT too large");
    if (!d.has(at, n_values * width)) return CmsError::truncated();
    std::vector<float> samples;
    samples.reserve(n_values);
    for (std::size_t k = 0; k < n_values; ++k) samples.push_back(value(k));
    at += n_values * width;

    if (!d.has(at, out * out_len * width)) return CmsError::truncated();
    std::vector<Curve> output_curves;
    read_tables(out, out_len, output_curves);

    LutTag tag;
    tag.input_channels = in;
    tag.output_channels = out;
    tag.kind = lut16 ? LutKind::Lut16 : LutKind::Lut8;
    // The header matrix becomes a leading stage only for BToA tags on three inputs with a
    // non-identity matrix. It gets zero offsets because mft stores none.
    if (direction == LutDirection::BToA && in == 3 && !is_identity3(matrix))
        tag.stages.push_back(Stage::make_matrix(3, 3, std::move(matrix), {0.0, 0.0, 0.0}));
    tag.stages.push_back(Stage::make_curves(std::move(input_curves)));
    tag.stages.push_back(Stage::make_clut(Clut(dims, out, std::move(samples))));
    tag.stages.push_back(Stage::make_curves(std::move(output_curves)));
    return tag;
}

// k curves one after another, each starting at a multiple of 4 bytes from
// the previous one.
Result<Stage> read_curve_set(const Bytes& tag, std::size_t offset, std::size_t count) {
    std::vector<Curve> curves;
    curves.reserve(count);
    std::size_t start = offset;
    for (std::size_t k = 0; k < count; ++k) {
        // A start exactly at the end passes this check and is left to read_curve's own length
        // check.
        if (start > tag.size()) return CmsError::truncated();
        CurveElement element = VELMORA_TRY(read_curve(tag.from(start)));
        curves.push_back(std::move(element.curve));
        // Rounds each curve's size up to 4 bytes, so a 14-byte single-entry curv advances 16.
        start += (element.size + 3) / 4 * 4;
    }
    return Stage::make_curves(std::move(curves));
}

Result<Stage> read_matrix_block(const Bytes& tag, std::size_t offset) {
    if (!tag.has(offset, lut_ab::kMatrixBlockSize)) return CmsError::truncated();
    // The three offsets follow the nine coefficients, 36 bytes into the block.
    const std::size_t at = offset + lut_ab::kMatrixOffsets;
    std::vector<double> offsets = {tag.s15f16(at), tag.s15f16(at + 4), tag.s15f16(at + 8)};
    return Stage::make_matrix(3, 3, read_matrix9(tag, offset), std::move(offsets));
}

Result<Stage> read_clut_block(const Bytes& tag, std::size_t offset, uint8_t in, uint8_t out) {
    if (!tag.has(offset, lut_ab::kClutValues)) return CmsError::truncated();
    std::vector<uint32_t> dims(in);
    for (std::size_t k = 0; k < in; ++k) {
        // Only the first in grid bytes of the sixteen are read.
        dims[k] = tag.u8(offset + lut_ab::kClutGridPoints + k);
        if (dims[k] == 0) return CmsError::invalid("zero grid points");
    }
    const std::size_t n_values = clut_values(dims, out);
    if (n_values == 0) return CmsError::invalid("CLUT too large");
    const uint8_t precision = tag.u8(offset + lut_ab::kClutPrecision);
    // 1 means 8-bit values and 2 means 16-bit, and the same number serves as the byte width in the
    // bounds check below.
    if (precision != 1 && precision != 2) return CmsError::invalid("CLUT precision " + std::to_string(precision));
    const std::size_t at = offset + lut_ab::kClutValues;
    if (!tag.has(at, n_values * precision)) return CmsError::truncated();
    std::vector<float> samples;
    samples.reserve(n_values);
    if (precision == 1) {
        for (std::size_t k = 0; k < n_values; ++k) samples.push_back(float(tag.u8(at + k)) / 255.0f);
    } else {
        for (std::size_t k = 0; k < n_values; ++k) samples.push_back(float(tag.u16(at + 2 * k)) / 65535.0f);
    }
    return Stage::make_clut(Clut(std::move(dims), out, std::move(samples)));
}

// lutAtoB and lutBtoA.
Result<LutTag> read_lut_ab(const Bytes& d, bool a_to_b) {
    if (!d.has(lut_ab::kOutputChannels + 1)) return CmsError::truncated();
    const uint8_t in = d.u8(lut_ab::kInputChannels), out = d.u8(lut_ab::kOutputChannels);
    if (!valid_channels(in) || !valid_channels(out)) return CmsError::invalid("bad lutAB dimensions");
    if (!d.has(lut_ab::kSize)) return CmsError::truncated();
    // An offset of 0 means the block is absent.
    const std::size_t b_off = d.u32(lut_ab::kBCurves), matrix_off = d.u32(lut_ab::kMatrix),
                      m_off = d.u32(lut_ab::kMCurves), clut_off = d.u32(lut_ab::kClut), a_off = d.u32(lut_ab::kACurves);

    LutTag tag;
    tag.input_channels = in;
    tag.output_channels = out;
    tag.kind = LutKind::LutAB;

    auto push = [&](Result<Stage> stage) -> Result<void> {
        tag.stages.push_back(VELMORA_TRY(std::move(stage)));
        return {};
    };
    // Matrix then M curves (BToA) or M curves then matrix (AToB); the matrix
    // is 3 → 3, so it needs three channels where it sits.
    auto matrix_part = [&](uint8_t channels) -> Result<void> {
        // channels is the output count for AToB and the input count for BToA, the side of the CLUT
        // on which the matrix sits.
        if (matrix_off == 0) return {};
        if (channels != 3) return CmsError::invalid("bad lutAB dimensions");
        if (a_to_b) {
            if (m_off != 0) VELMORA_TRY(push(read_curve_set(d, m_off, channels)));
            return push(read_matrix_block(d, matrix_off));
        }
        VELMORA_TRY(push(read_matrix_block(d, matrix_off)));
        if (m_off != 0) return push(read_curve_set(d, m_off, channels));
        return {};
    };

    // Stages are pushed in processing order: A curves, CLUT, M curves, matrix, then B curves.
    if (a_to_b) {
        if (clut_off == 0) {
            if (in != out) return CmsError::invalid("lutAtoB without CLUT changes channel count");
        } else {
            if (a_off == 0) return CmsError::invalid("lutAtoB with CLUT but no A curves");
            VELMORA_TRY(push(read_curve_set(d, a_off, in)));
            VELMORA_TRY(push(read_clut_block(d, clut_off, in, out)));
        }
        VELMORA_TRY(matrix_part(out));
        if (b_off == 0) return CmsError::invalid("lutAtoB without B curves");
        VELMORA_TRY(push(read_curve_set(d, b_off, out)));
        return tag;
    }

    // BToA reads the mirror order: B curves, matrix, M curves, CLUT, then A curves.
    if (b_off == 0) return CmsError::invalid("lutBtoA without B curves");
    VELMORA_TRY(push(read_curve_set(d, b_off, in)));
    VELMORA_TRY(matrix_part(in));
    if (clut_off == 0) {
        if (in != out) return CmsError::invalid("lutBtoA without CLUT changes channel count");
    } else {
        if (a_off == 0) return CmsError::invalid("lutBtoA with CLUT but no A curves");
        VELMORA_TRY(push(read_clut_block(d, clut_off, in, out)));
        VELMORA_TRY(push(read_curve_set(d, a_off, out)));
    }
    return tag;
}

}  // namespace

// Only the mft types use direction, to decide whether to keep the matrix; lutAB takes its
// direction from the signature.
Result<LutTag> read_lut(const Bytes& d, LutDirection direction) {
    if (!d.has(element::kType + 4)) return CmsError::truncated();
    const uint32_t type = d.u32(element::kType);
    if (type == sig4("mft1")) return read_mft(d, false, direction);
    if (type == sig4("mft2")) return read_mft(d, true, direction);
    if (type == sig4("mAB ")) return read_lut_ab(d, true);
    if (type == sig4("mBA ")) return read_lut_ab(d, false);
    return CmsError::unsupported("LUT type " + signature_text(type));
}

}  // namespace cms::icc
