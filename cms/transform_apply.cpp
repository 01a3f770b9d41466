#include <algorithm>
#include <cmath>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "cms/fatal.h"
#include "cms/pixel_chunks.h"
#include "cms/transform.h"
#include "cms/transform_kernels.h"

namespace cms {

namespace {

// Pixels converted per pass through the core, output tables and bytes.
constexpr std::size_t kBlock = 256;

// 0 for NaN and negatives, 1 above 1; compiles to min/max instructions.
inline float clamp01(float v) {
    v = v > 0.0f ? v : 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Lattice with 3 inputs through the per-byte index tables; OUT > 0 fixes
// the output count at compile time so the channel loop unrolls.
template <uint32_t OUT>
void lattice3(const Transform& t, const Clut& clut, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t outs = OUT ? OUT : clut.output_channels();
    const float* s = clut.samples().data();
    const LatticeIndex* ix = t.index_tables[0].data();
    const LatticeIndex* iy = t.index_tables[1].data();
    const LatticeIndex* iz = t.index_tables[2].data();
    const std::size_t sx = clut.strides()[0], sy = clut.strides()[1], sz = clut.strides()[2];
    for (std::size_t i = 0; i < n; ++i, src += 3, out += outs) {
        const LatticeIndex a = ix[src[0]], b = iy[src[1]], c = iz[src[2]];
        const float rx = a.fraction, ry = b.fraction, rz = c.fraction;
        std::size_t v1, v2;
        float w1, w2, w3;
        if (rx >= ry) {
            if (ry >= rz) v1 = sx, v2 = sx + sy, w1 = rx, w2 = ry, w3 = rz;
            else if (rx >= rz) v1 = sx, v2 = sx + sz, w1 = rx, w2 = rz, w3 = ry;
            else v1 = sz, v2 = sx + sz, w1 = rz, w2 = rx, w3 = ry;
        } else {
            if (rx >= rz) v1 = sy, v2 = sx + sy, w1 = ry, w2 = rx, w3 = rz;
            else if (ry >= rz) v1 = sy, v2 = sy + sz, w1 = ry, w2 = rz, w3 = rx;
            else v1 = sz, v2 = sy + sz, w1 = rz, w2 = ry, w3 = rx;
        }
        const float* p0 = s + (std::size_t(a.offset) + b.offset + c.offset);
        const float* p1 = p0 + v1;
        const float* p2 = p0 + v2;
        const float* p3 = p0 + sx + sy + sz;
        for (uint32_t k = 0; k < outs; ++k)
            out[k] = p0[k] + w1 * (p1[k] - p0[k]) + w2 * (p2[k] - p1[k]) + w3 * (p3[k] - p2[k]);
    }
}

void lattice_other(const Transform& t, const Clut& clut, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t ins = t.input_channels, outs = clut.output_channels();
    for (std::size_t i = 0; i < n; ++i, src += 3, out += outs) {
        float in[Clut::kMaxChannels] = {};
        for (uint32_t k = 0; k < ins; ++k) in[k] = clamp01(float(src[k]) / 255.0f);
        clut.eval(in, out);
    }
}

void generic(const Transform& t, const Pipeline& p, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t ins = t.input_channels, outs = t.output_channels;
    for (std::size_t i = 0; i < n; ++i, src += 3, out += outs) {
        float in[kMaxPipelineChannels] = {};
        for (uint32_t k = 0; k < ins; ++k) in[k] = float(src[k]) / 255.0f;
        eval_pipeline(p, std::span<const float>(in, kMaxPipelineChannels), std::span<float>(out, outs));
    }
}

// The usual RGB → RGB case: three tables and a 3×3 matrix.
void shaper_matrix_3x3(const ShaperMatrixCore& c, const uint8_t* src, std::size_t n, float* out) {
    const float* t0 = c.curves_256[0].data();
    const float* t1 = c.curves_256[1].data();
    const float* t2 = c.curves_256[2].data();
    const float* m = c.matrix.data();
    const float o0 = c.offsets[0], o1 = c.offsets[1], o2 = c.offsets[2];
    for (std::size_t i = 0; i < n; ++i, src += 3, out += 3) {
        const float r = t0[src[0]], g = t1[src[1]], b = t2[src[2]];
        out[0] = o0 + m[0] * r + m[1] * g + m[2] * b;
        out[1] = o1 + m[3] * r + m[4] * g + m[5] * b;
        out[2] = o2 + m[6] * r + m[7] * g + m[8] * b;
    }
}

void shaper_matrix(const Transform& t, const ShaperMatrixCore& c, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t ins = t.input_channels;
    if (c.has_matrix && c.rows == 3 && c.columns == 3 && ins == 3 && c.curves_256.size() == 3)
        return shaper_matrix_3x3(c, src, n, out);
    const uint32_t outs = t.output_channels;
    for (std::size_t i = 0; i < n; ++i, src += 3, out += outs) {
        float in[kMaxPipelineChannels] = {};
        for (uint32_t k = 0; k < ins; ++k)
            in[k] = c.curves_256.empty() ? float(src[k]) / 255.0f : c.curves_256[k][src[k]];
        if (!c.has_matrix) {
            std::copy(in, in + outs, out);
            continue;
        }
        for (uint32_t r = 0; r < c.rows; ++r) {
            float sum = c.offsets[r];
            for (uint32_t col = 0; col < c.columns; ++col) sum += c.matrix[std::size_t(r) * c.columns + col] * in[col];
            out[r] = sum;
        }
    }
}

void core_block(const Transform& t, const uint8_t* src, std::size_t n, float* out) {
    if (const auto* lattice = std::get_if<LatticeCore>(&t.core)) {
        if (t.input_channels != 3) return lattice_other(t, lattice->clut, src, n, out);
        switch (lattice->clut.output_channels()) {
            case 3: return lattice3<3>(t, lattice->clut, src, n, out);
            case 4: return lattice3<4>(t, lattice->clut, src, n, out);
            default: return lattice3<0>(t, lattice->clut, src, n, out);
        }
    }
    if (const auto* sm = std::get_if<ShaperMatrixCore>(&t.core)) return shaper_matrix(t, *sm, src, n, out);
    generic(t, std::get<GenericCore>(t.core).pipeline, src, n, out);
}

// Fourth-root spacing: most entries sit near black, where inverse tone
// curves are steep.
void output_tables(const Transform& t, std::size_t n, float* values) {
    const uint32_t outs = t.output_channels;
    for (uint32_t c = 0; c < outs; ++c) {
        const float* table = t.output_tables[c].data();
        for (std::size_t i = 0; i < n; ++i) {
            float& v = values[i * outs + c];
            const float p = std::sqrt(std::sqrt(clamp01(v))) * 4095.0f;
            const std::size_t k = std::min<std::size_t>(std::size_t(p), 4094);
            v = table[k] + (p - float(k)) * (table[k + 1] - table[k]);
        }
    }
}

void to_bytes(const float* values, std::size_t count, uint8_t* bytes) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = uint8_t(int(clamp01(values[i]) * 255.0f + 0.5f));
}

void store(const uint8_t* bytes, std::size_t n, uint32_t outs, uint8_t* dst, std::size_t stride) {
    if (stride == outs) {
        std::memcpy(dst, bytes, n * outs);
        return;
    }
    for (std::size_t i = 0; i < n; ++i, dst += stride, bytes += outs) std::memcpy(dst, bytes, outs);
}

void apply_range(const Transform& t, const uint8_t* src, uint8_t* dst, std::size_t stride, std::size_t pixels) {
    if (detail::apply_fused(t, src, dst, stride, pixels)) return;
    const uint32_t outs = t.output_channels;
    float values[kBlock * kMaxPipelineChannels];
    uint8_t bytes[kBlock * kMaxPipelineChannels];
    for (std::size_t done = 0; done < pixels; done += kBlock) {
        const std::size_t n = std::min(kBlock, pixels - done);
        core_block(t, src + done * 3, n, values);
        if (t.has_output_tables()) output_tables(t, n, values);
        to_bytes(values, n * outs, bytes);
        store(bytes, n, outs, dst + done * stride, stride);
    }
}

}  // namespace

void apply_rgb8(const Transform& t, std::span<const uint8_t> source, std::span<uint8_t> destination,
                std::size_t stride) {
    if (t.input_channels > 3) fatal("8-bit transform with more than three inputs");
    if (stride < t.output_channels || stride == 0) fatal("pixel stride smaller than the channel count");
    if (t.output_channels > kMaxPipelineChannels || (t.has_output_tables() && t.output_tables.size() < t.output_channels))
        fatal("transform tables do not match its outputs");
    const std::size_t pixels = std::min(source.size() / 3, destination.size() / stride);
    const uint8_t* src = source.data();
    uint8_t* dst = destination.data();
    const std::size_t chunks = parallel_chunk_count(pixels);
    if (chunks == 0) {
        apply_range(t, src, dst, stride, pixels);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t c = r.begin(); c != r.end(); ++c) {
            const std::size_t first = c * kChunkPixels;
            const std::size_t n = std::min(kChunkPixels, pixels - first);
            apply_range(t, src + first * 3, dst + first * stride, stride, n);
        }
    });
}

}  // namespace cms
