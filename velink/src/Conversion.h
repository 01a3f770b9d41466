#pragma once
// Steps shared by `cmyk` and `proof`: reading the input image, compiling a
// pipeline, encoding and writing an output file. Each throws Failure with
// the message of the layer that failed.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cms/result.h"
#include "cms/pipeline.h"
#include "cms/transform.h"
#include "codecs/image/input_rows.h"
#include "codecs/output/encode.h"

namespace velink {

// Opens the input for reading in bands, chooses its profile and runs
// `convert` on both. The input counts as read before anything else can
// fail, so its faults come first: when `convert` fails, the rest of the
// input is decoded and a damaged picture is reported instead.
std::string with_input(const std::string& path,
                       const std::function<std::string(codecs::InputRows&, const cms::Profile&)>& convert);

// The pipeline compiled, or Failure with the step's words and the engine's error.
cms::Transform compile_or_fail(cms::Result<cms::Pipeline> pipeline, std::string_view step);

// Encodes the whole file in memory, then writes it in one go, unless the
// input turned out damaged while its rows were read.
void encode_and_write(const std::string& path, const codecs::OutputImage& image, codecs::FileKind kind,
                      const codecs::EncodeOptions& options, const codecs::InputRows& input);

// width × height × channels bytes, without overflow.
std::size_t pixel_bytes(std::uint32_t width, std::uint32_t height, std::size_t channels);

// A pixel buffer the conversion overwrites completely: left uninitialised so
// that its pages are first touched by the parallel conversion, not a memset.
class PixelBuffer {
public:
    explicit PixelBuffer(std::size_t size) : data_(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size_(size) {}
    std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_;
};

}  // namespace velink
