/*
 * SSE2 kernels that convert a whole pixel range straight to bytes for two cases: a three-input
 * lattice with 3 or 4 outputs, and a 3×3 shaper-matrix. apply_fused inspects the core and the
 * channel counts. It either runs a kernel instantiated for the output count and for whether output
 * tables exist, or returns false so the caller's scalar block path runs. Each lane follows the
 * scalar steps: clamp, fourth-root table lookup, then scaling by 255, adding 0.5 and truncating.
 * Builds without SSE2 always return false.
 */
#include "cms/transform_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "cms/tetrahedron.h"

namespace cms::detail {

#if defined(__SSE2__)

namespace {

// Lanes 0..2 from p, lane 3 zero; never reads past p[2].
inline __m128 load3(const float* p) {
    // An 8-byte load for p[0..1] and a one-float load for p[2] fill lanes 0..2 and zero lane 3, so
    // a 3-output lattice never reads past a node's last sample.
    const __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(p)));
    return _mm_movelh_ps(lo, _mm_load_ss(p + 2));
}

template <uint32_t OUT>
inline __m128 load(const float* p) {
    if constexpr (OUT == 4)
        return _mm_loadu_ps(p);
    else
        return load3(p);
}

// clamp to 0..1 with NaN → 0: max returns its second operand for NaN.
inline __m128 clamp01(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)); }

// p = √(√v)·4095 per lane (v clamped first), its cell k = min(⌊p⌋, 4094)
// and the position inside the cell; the caller gathers t[k] and t[k+1].
struct TableCell {
    __m128 fraction;
    alignas(16) int32_t k[4];
};

inline TableCell table_cells(__m128 v) {
    const __m128 p = _mm_mul_ps(_mm_sqrt_ps(_mm_sqrt_ps(clamp01(v))), _mm_set1_ps(4095.0f));
    // Truncation matches the scalar size_t cast because p is never negative after the clamp, and
    // capping at 4094 keeps k+1 inside the table.
    const __m128i k = _mm_cvttps_epi32(_mm_min_ps(p, _mm_set1_ps(4094.0f)));
    TableCell cell;
    cell.fraction = _mm_sub_ps(p, _mm_cvtepi32_ps(k));
    _mm_store_si128(reinterpret_cast<__m128i*>(cell.k), k);
    return cell;
}

inline __m128 lerp(__m128 lo, __m128 hi, __m128 fraction) {
    return _mm_add_ps(lo, _mm_mul_ps(fraction, _mm_sub_ps(hi, lo)));
}

// The output channels of one pixel, one per lane.
template <uint32_t OUT>
inline __m128 output_tables(const Transform& t, __m128 v) {
    const TableCell c = table_cells(v);
    const float* t0 = t.output_tables[0].data() + c.k[0];
    const float* t1 = t.output_tables[1].data() + c.k[1];
    const float* t2 = t.output_tables[2].data() + c.k[2];
    // With three outputs lane 3 has no table: t3 only aliases t0, is never read, and lane 3
    // becomes 0.
    const float* t3 = OUT == 4 ? t.output_tables[3].data() + c.k[3] : t0;
    const __m128 lo = _mm_setr_ps(t0[0], t1[0], t2[0], OUT == 4 ? t3[0] : 0.0f);
    const __m128 hi = _mm_setr_ps(t0[1], t1[1], t2[1], OUT == 4 ? t3[1] : 0.0f);
    return lerp(lo, hi, c.fraction);
}

// One channel of four pixels, one pixel per lane.
inline __m128 output_table4(const float* table, __m128 v) {
    const TableCell c = table_cells(v);
    const float *a = table + c.k[0], *b = table + c.k[1], *d = table + c.k[2], *e = table + c.k[3];
    return lerp(_mm_setr_ps(a[0], b[0], d[0], e[0]), _mm_setr_ps(a[1], b[1], d[1], e[1]), c.fraction);
}

inline __m128i to_int_bytes(__m128 v) {
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamp01(v), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

template <uint32_t OUT>
inline void store_bytes(__m128 v, uint8_t* dst) {
    const __m128i i = to_int_bytes(v);
    // The values are already 0..255, so the signed 32→16 and unsigned 16→8 saturating packs only
    // narrow them, and the low four bytes hold the channels in order.
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(packed));
    // Copies only OUT bytes, leaving further destination bytes as they were.
    std::memcpy(dst, &bytes, OUT);
}

template <uint32_t OUT, bool TABLES>
void lattice3(const Transform& t, const Clut& clut, const uint8_t* src, uint8_t* dst, std::size_t stride,
              std::size_t pixels) {
    const float* s = clut.samples().data();
    const LatticeIndex* ix = t.index_tables[0].data();
    const LatticeIndex* iy = t.index_tables[1].data();
    const LatticeIndex* iz = t.index_tables[2].data();
    const std::size_t sx = clut.strides()[0], sy = clut.strides()[1], sz = clut.strides()[2];
    const TetrahedronPaths paths(sx, sy, sz);
    for (std::size_t n = 0; n < pixels; ++n, src += 3, dst += stride) {
        const LatticeIndex a = ix[src[0]], b = iy[src[1]], c = iz[src[2]];
        const float r[3] = {a.fraction, b.fraction, c.fraction};
        // The fractions select one tetrahedron of the cell. For it, TetrahedronPaths gives the
        // offsets of the two intermediate vertices and which fraction weights each edge.
        const unsigned k = tetrahedron(r[0], r[1], r[2]);
        const std::size_t v1 = paths.first_step[k], v2 = paths.second_step[k];
        const auto& order = TetrahedronPaths::kWeightOrder[k];
        const float w1 = r[order[0]], w2 = r[order[1]], w3 = r[order[2]];
        const float* p0 = s + (std::size_t(a.offset) + b.offset + c.offset);
        const __m128 q0 = load<OUT>(p0), q1 = load<OUT>(p0 + v1), q2 = load<OUT>(p0 + v2),
                     q3 = load<OUT>(p0 + sx + sy + sz);
        // The interpolation walks q0 → q1 → q2 → q3 (q3 is the far corner, one step along every
        // axis). With all fractions 0, the result is q0, the node value, exactly.
        __m128 v = _mm_add_ps(q0, _mm_mul_ps(_mm_set1_ps(w1), _mm_sub_ps(q1, q0)));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w2), _mm_sub_ps(q2, q1)));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w3), _mm_sub_ps(q3, q2)));
        if constexpr (TABLES) v = output_tables<OUT>(t, v);
        store_bytes<OUT>(v, dst);
    }
}

// Four pixels at a time, one pixel per lane, one vector per channel:
// out_r = ((offset_r + m_r0·r) + m_r1·g) + m_r2·b.
template <bool TABLES>
void shaper_matrix3(const Transform& t, const ShaperMatrixCore& core, const uint8_t* src, uint8_t* dst,
                    std::size_t stride, std::size_t pixels) {
    const float* m = core.matrix.data();
    const bool curves = !core.curves_256.empty();
    float identity[256];
    // A table of i/255 gives the same float as the scalar byte/255, so a single gather path serves
    // both cases.
    if (!curves)
        for (int i = 0; i < 256; ++i) identity[i] = float(i) / 255.0f;
    const float* t0 = curves ? core.curves_256[0].data() : identity;
    const float* t1 = curves ? core.curves_256[1].data() : identity;
    const float* t2 = curves ? core.curves_256[2].data() : identity;
    for (std::size_t done = 0; done < pixels; done += 4) {
        const std::size_t n = std::min<std::size_t>(4, pixels - done);
        const uint8_t* s = src + done * 3;
        uint8_t padded[12] = {};
        // A tail of one to three pixels is copied into a zeroed 12-byte buffer so the four-pixel
        // reads stay inside the source; the extra lanes are computed but never stored.
        if (n < 4) {
            std::memcpy(padded, s, n * 3);
            s = padded;
        }
        const __m128 r = _mm_setr_ps(t0[s[0]], t0[s[3]], t0[s[6]], t0[s[9]]);
        const __m128 g = _mm_setr_ps(t1[s[1]], t1[s[4]], t1[s[7]], t1[s[10]]);
        const __m128 b = _mm_setr_ps(t2[s[2]], t2[s[5]], t2[s[8]], t2[s[11]]);
        __m128 out[3];
        for (int row = 0; row < 3; ++row) {
            // Offset first, then columns 0, 1 and 2 in turn, the order the scalar shaper uses, so
            // the sums agree with it.
            __m128 v = _mm_add_ps(_mm_set1_ps(core.offsets[std::size_t(row)]), _mm_mul_ps(_mm_set1_ps(m[row * 3]), r));
            v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(m[row * 3 + 1]), g));
            v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(m[row * 3 + 2]), b));
            if constexpr (TABLES) v = output_table4(t.output_tables[std::size_t(row)].data(), v);
            out[row] = v;
        }
        // r0..r3 g0..g3 b0..b3 as bytes.
        const __m128i rg = _mm_packs_epi32(to_int_bytes(out[0]), to_int_bytes(out[1]));
        // Bytes 12..15 come from these zero lanes and are never copied out.
        const __m128i b0 = _mm_packs_epi32(to_int_bytes(out[2]), _mm_setzero_si128());
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(rg, b0));
        uint8_t* d = dst + done * stride;
        // Writes lane j of each channel to pixel j: three bytes per pixel, leaving any further
        // destination bytes untouched.
        for (std::size_t j = 0; j < n; ++j, d += stride) {
            d[0] = bytes[j];
            d[1] = bytes[4 + j];
            d[2] = bytes[8 + j];
        }
    }
}

}  // namespace

bool apply_fused(const Transform& t, const uint8_t* src, uint8_t* dst, std::size_t stride, std::size_t pixels) {
    const bool tables = t.has_output_tables();
    if (const auto* lattice = std::get_if<LatticeCore>(&t.core)) {
        // The fused lattice reads exactly three index tables, so a lattice without them takes the
        // scalar path.
        if (t.input_channels != 3 || t.index_tables.size() != 3) return false;
        switch (lattice->clut.output_channels()) {
            case 3:
                tables ? lattice3<3, true>(t, lattice->clut, src, dst, stride, pixels)
                       : lattice3<3, false>(t, lattice->clut, src, dst, stride, pixels);
                return true;
            case 4:
                tables ? lattice3<4, true>(t, lattice->clut, src, dst, stride, pixels)
                       : lattice3<4, false>(t, lattice->clut, src, dst, stride, pixels);
                return true;
            default: return false;
        }
    }
    if (const auto* sm = std::get_if<ShaperMatrixCore>(&t.core)) {
        // Only a 3×3 matrix on three inputs qualifies, because this kernel always writes three
        // channels.
        if (t.input_channels != 3 || !sm->has_matrix || sm->rows != 3 || sm->columns != 3) return false;
        // Curve tables must be absent or one per input, since tables 0..2 are read.
        if (!sm->curves_256.empty() && sm->curves_256.size() != 3) return false;
        tables ? shaper_matrix3<true>(t, *sm, src, dst, stride, pixels)
               : shaper_matrix3<false>(t, *sm, src, dst, stride, pixels);
        return true;
    }
    return false;
}

#else

bool apply_fused(const Transform&, const uint8_t*, uint8_t*, std::size_t, std::size_t) { return false; }

#endif

}  // namespace cms::detail
