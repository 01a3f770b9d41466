/*
 * Converts 8-bit pixels of any channel count and any source and destination stride, one pixel at a
 * time. core_pixel repeats the scalar per-core math of apply_rgb8 for a single pixel, except that
 * a lattice always goes through the general Clut evaluation instead of per-byte index tables. Each
 * output then passes through the same fourth-root table lookup and the same rounding. apply_8bit
 * validates the strides and channel counts and splits large images into chunks as apply_rgb8 does.
 */
#include <algorithm>
#include <cmath>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "cms/engine_math.h"
#include "cms/fatal.h"
#include "cms/pixel_chunks.h"
#include "cms/transform_any.h"

namespace cms {

namespace {

// The core's outputs for one pixel's input bytes, as apply_rgb8 computes
// them for its three.
void core_pixel(const Transform& t, const uint8_t* src, float* out) {
    const uint32_t ins = t.input_channels;
    // Zero beyond input_channels; the generic path hands the whole buffer to the pipeline.
    float in[kMaxPipelineChannels] = {};
    if (const auto* lattice = std::get_if<LatticeCore>(&t.core)) {
        // Only lattice inputs are clamped to 0..1 here; the shaper and generic cores take byte/255
        // as it is.
        for (uint32_t k = 0; k < ins; ++k) in[k] = clamp01(float(src[k]) / 255.0f);
        lattice->clut.eval(in, out);
        return;
    }
    if (const auto* sm = std::get_if<ShaperMatrixCore>(&t.core)) {
        for (uint32_t k = 0; k < ins; ++k)
            in[k] = sm->curves_256.empty() ? float(src[k]) / 255.0f : sm->curves_256[k][src[k]];
        if (!sm->has_matrix) {
            std::copy(in, in + t.output_channels, out);
            return;
        }
        for (uint32_t r = 0; r < sm->rows; ++r) {
            float sum = sm->offsets[r];
            for (uint32_t c = 0; c < sm->columns; ++c) sum += sm->matrix[std::size_t(r) * sm->columns + c] * in[c];
            out[r] = sum;
        }
        return;
    }
    for (uint32_t k = 0; k < ins; ++k) in[k] = float(src[k]) / 255.0f;
    eval_pipeline(std::get<GenericCore>(t.core).pipeline, std::span<const float>(in, kMaxPipelineChannels),
                  std::span<float>(out, t.output_channels));
}

float through_table(const std::vector<float>& table, float v) {
    // This is the same lookup as the block version, so both entry points give the same bytes. For
    // example, v = 0.0625 gives p = 2047.5, which is halfway between entries 2047 and 2048.
    const float p = std::sqrt(std::sqrt(clamp01(v))) * 4095.0f;
    const std::size_t k = std::min<std::size_t>(std::size_t(p), 4094);
    return table[k] + (p - float(k)) * (table[k + 1] - table[k]);
}

void apply_range(const Transform& t, const uint8_t* src, std::size_t src_stride, uint8_t* dst, std::size_t dst_stride,
                 std::size_t pixels) {
    float values[kMaxPipelineChannels];
    for (std::size_t i = 0; i < pixels; ++i, src += src_stride, dst += dst_stride) {
        core_pixel(t, src, values);
        for (uint32_t c = 0; c < t.output_channels; ++c) {
            const float v = t.has_output_tables() ? through_table(t.output_tables[c], values[c]) : values[c];
            // Rounds halves up, and writes only output_channels bytes, so the rest of each
            // destination pixel stays untouched.
            dst[c] = uint8_t(int(clamp01(v) * 255.0f + 0.5f));
        }
    }
}

}  // namespace

void apply_8bit(const Transform& t, std::span<const uint8_t> source, std::size_t source_stride,
                std::span<uint8_t> destination, std::size_t destination_stride) {
    // Zero strides are refused on their own because a transform with zero channels would pass the
    // other tests, and the pixel count below divides by each stride.
    if (source_stride < t.input_channels || source_stride == 0 || destination_stride < t.output_channels ||
        destination_stride == 0)
        fatal("pixel stride smaller than the channel count");
    // The per-pixel buffers hold kMaxPipelineChannels floats, so larger input or output counts are
    // refused before any pixel is read.
    if (t.input_channels > kMaxPipelineChannels || t.output_channels > kMaxPipelineChannels ||
        (t.has_output_tables() && t.output_tables.size() < t.output_channels))
        fatal("transform tables do not match its outputs");
    const std::size_t pixels = std::min(source.size() / source_stride, destination.size() / destination_stride);
    const uint8_t* src = source.data();
    uint8_t* dst = destination.data();
    const std::size_t chunks = parallel_chunk_count(pixels);
    if (chunks == 0) {
        apply_range(t, src, source_stride, dst, destination_stride, pixels);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t c = r.begin(); c != r.end(); ++c) {
            const PixelChunk chunk = pixel_chunk(pixels, c);
            apply_range(t, src + chunk.first * source_stride, source_stride, dst + chunk.first * destination_stride,
                        destination_stride, chunk.count);
        }
    });
}

}  // namespace cms
