/*
 * Converts packed 3-byte pixels through a compiled Transform into 8-bit destination pixels.
 * apply_rgb8 checks the transform and stride. When parallel_chunk_count returns zero, it runs
 * apply_range on the calling thread; otherwise it hands each chunk from pixel_chunk to a
 * tbb::parallel_for worker. apply_range first offers the range to the fused kernels. If they
 * decline, it walks 256-pixel blocks: core_block fills floats according to the core variant,
 * output_tables bends them through the inverse-curve tables, to_bytes rounds them, and store
 * writes them into the strided destination.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "cms/engine_math.h"
#include "cms/fatal.h"
#include "cms/pixel_chunks.h"
#include "cms/transform.h"
#include "cms/transform_kernels.h"

namespace cms {

namespace {

// Pixels converted per pass through the core, output tables and bytes.
constexpr std::size_t kBlock = 256;

// Lattice with 3 inputs through the per-byte index tables. (3 and 4
// outputs normally take the fused kernels.)
void lattice3(const Transform& t, const Clut& clut, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t outs = clut.output_channels();
    const auto& ix = t.index_tables;
    for (std::size_t i = 0; i < n; ++i, src += 3, out += outs) {
        // Each index table already holds node times stride, so adding the three offsets gives the
        // sample offset of the cell's base node without a multiply per pixel.
        const LatticeIndex a = ix[0][src[0]], b = ix[1][src[1]], c = ix[2][src[2]];
        clut.eval_u8_tetrahedral(a.offset + b.offset + c.offset, a.fraction, b.fraction, c.fraction, out);
    }
}

void lattice_other(const Transform& t, const Clut& clut, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t ins = t.input_channels, outs = clut.output_channels();
    // Source pixels stay three bytes apart even for one or two inputs; only the first
    // input_channels bytes of each are read, and the rest of `in` stays zero.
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

void shaper_matrix(const Transform& t, const ShaperMatrixCore& c, const uint8_t* src, std::size_t n, float* out) {
    const uint32_t ins = t.input_channels;
    const uint32_t outs = t.output_channels;
    for (std::size_t i = 0; i < n; ++i, src += 3, out += outs) {
        float in[kMaxPipelineChannels] = {};
        // Without shaper tables a byte maps to byte/255, so 51 becomes 0.2; with tables, that
        // channel's 256-entry table gives the value at the same point.
        for (uint32_t k = 0; k < ins; ++k)
            in[k] = c.curves_256.empty() ? float(src[k]) / 255.0f : c.curves_256[k][src[k]];
        if (!c.has_matrix) {
            std::copy(in, in + outs, out);
            continue;
        }
        for (uint32_t r = 0; r < c.rows; ++r) {
            // The sum starts at the offset and adds columns left to right, the same order as the
            // fused shaper kernel, so both paths produce the same floats.
            float sum = c.offsets[r];
            for (uint32_t col = 0; col < c.columns; ++col) sum += c.matrix[std::size_t(r) * c.columns + col] * in[col];
            out[r] = sum;
        }
    }
}

void core_block(const Transform& t, const uint8_t* src, std::size_t n, float* out) {
    if (const auto* lattice = std::get_if<LatticeCore>(&t.core)) {
        if (t.input_channels != 3) return lattice_other(t, lattice->clut, src, n, out);
        return lattice3(t, lattice->clut, src, n, out);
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
            // This inverts the table's (k/4095)^4 spacing. For example, v = 0.0625 gives p = 0.5 ·
            // 4095 = 2047.5, so k = 2047 and the result lies halfway between entries 2047 and
            // 2048.
            const float p = std::sqrt(std::sqrt(clamp01(v))) * 4095.0f;
            // Capping at 4094 keeps k+1 inside the 4096 entries; v = 1 gives p = 4095, k = 4094
            // and fraction 1, which lands exactly on the last entry.
            const std::size_t k = std::min<std::size_t>(std::size_t(p), 4094);
            v = table[k] + (p - float(k)) * (table[k + 1] - table[k]);
        }
    }
}

void to_bytes(const float* values, std::size_t count, uint8_t* bytes) {
    // Adding 0.5 before truncating rounds halves up: 0.5 · 255 = 127.5 becomes 128.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = uint8_t(int(clamp01(values[i]) * 255.0f + 0.5f));
}

void store(const uint8_t* bytes, std::size_t n, uint32_t outs, uint8_t* dst, std::size_t stride) {
    // With stride equal to the channel count the block is contiguous and one copy suffices;
    // otherwise each pixel copies only its outs bytes, leaving extra destination bytes as they
    // were.
    if (stride == outs) {
        std::memcpy(dst, bytes, n * outs);
        return;
    }
    for (std::size_t i = 0; i < n; ++i, dst += stride, bytes += outs) std::memcpy(dst, bytes, outs);
}

void apply_range(const Transform& t, const uint8_t* src, uint8_t* dst, std::size_t stride, std::size_t pixels) {
    // A fused kernel that accepts the range has already written every pixel of it.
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
    // The separate zero test matters when output_channels is 0, since a zero stride would pass the
    // first test and then divide the destination size below.
    if (stride < t.output_channels || stride == 0) fatal("pixel stride smaller than the channel count");
    // The block buffers hold kMaxPipelineChannels values per pixel, and output tables are indexed
    // per output channel, so either mismatch stops here.
    if (t.output_channels > kMaxPipelineChannels ||
        (t.has_output_tables() && t.output_tables.size() < t.output_channels))
        fatal("transform tables do not match its outputs");
    const std::size_t pixels = std::min(source.size() / 3, destination.size() / stride);
    const uint8_t* src = source.data();
    uint8_t* dst = destination.data();
    const std::size_t chunks = parallel_chunk_count(pixels);
    if (chunks == 0) {
        apply_range(t, src, dst, stride, pixels);
        return;
    }
    // Each chunk index maps through pixel_chunk to its own first pixel and count, and that worker
    // writes only those destination pixels.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t c = r.begin(); c != r.end(); ++c) {
            const PixelChunk chunk = pixel_chunk(pixels, c);
            apply_range(t, src + chunk.first * 3, dst + chunk.first * stride, stride, chunk.count);
        }
    });
}

}  // namespace cms
