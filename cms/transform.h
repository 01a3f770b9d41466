#pragma once
// A pipeline compiled for converting whole images of 8-bit pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "cms/clut.h"
#include "cms/color_space.h"
#include "cms/pipeline.h"

namespace cms {

// Per-input-channel tables, then an optional matrix; computes in float.
struct ShaperMatrixCore {
    // Empty, or one table per input channel: 256 entries at j/255 and
    // 4097 entries at j/4096 (see Curve::tabulate_4097).
    std::vector<std::vector<float>> curves_256;
    std::vector<std::vector<float>> curves_4097;
    bool has_matrix = false;
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::vector<float> matrix;   // rows × columns, row-major
    std::vector<float> offsets;  // rows
};

// The pipeline resampled into one lattice.
struct LatticeCore {
    Clut clut;
};

// Stage-by-stage evaluation of the simplified pipeline.
struct GenericCore {
    Pipeline pipeline;
};

using TransformCore = std::variant<ShaperMatrixCore, LatticeCore, GenericCore>;

// Where an 8-bit input value falls on one lattice axis.
struct LatticeIndex {
    uint32_t offset = 0;    // node offset into the lattice samples
    float fraction = 0.0f;  // position inside the cell, 0..1
};

struct Transform {
    static constexpr std::size_t kOutputTableSize = 4096;

    uint32_t input_channels = 0;
    uint32_t output_channels = 0;
    // One table per output channel, entry k at input (k/4095)^4, or empty.
    std::vector<std::vector<float>> output_tables;
    TransformCore core;
    // Lattice with 2+ inputs: per input channel, one entry per byte value.
    std::vector<std::array<LatticeIndex, 256>> index_tables;

    bool has_output_tables() const { return !output_tables.empty(); }
};

// Simplifies the stages, tabulates trailing inverse curves and picks the
// fastest core. Never fails.
Transform compile_transform(Pipeline pipeline);

// Converts packed 3-byte pixels into pixels of `destination_stride` bytes;
// the pixel count is min(source.size() / 3, destination.size() / stride).
// Bytes beyond output_channels in each destination pixel are left as they
// are. Images above 16,383 pixels are processed in 8192-pixel chunks on the
// process-wide work pool; the result does not depend on the split.
// Stops the program when input_channels > 3 or stride < output_channels.
void apply_rgb8(const Transform& transform, std::span<const uint8_t> source, std::span<uint8_t> destination,
                std::size_t destination_stride);

// Device value of the medium's white: Lab (1, 0.5, 0.5) encoded, Rgb
// (1, 1, 1), Gray (1), Cmyk (0, 0, 0, 0), Cmy (0, 0, 0); none otherwise.
std::optional<std::vector<float>> device_white(ColorSpace space);

// Makes the source white land exactly on the destination white when the
// white is a node of a lattice core (e.g. sRGB white → no ink). Leaves any
// other transform unchanged.
void preserve_white(Transform& transform, ColorSpace source, ColorSpace destination);

}  // namespace cms
