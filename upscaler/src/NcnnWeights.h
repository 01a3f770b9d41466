#pragma once
// The binary half of an ncnn model (".bin"): each layer's arrays one after
// the other, convolution weights behind a 4-byte storage tag (fp16 or fp32),
// biases as bare fp32.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "upscaler/src/Result.h"

namespace velmora::upscale {

class NcnnWeights {
public:
    explicit NcnnWeights(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // `count` values behind a storage tag, widened to fp32.
    Result<std::vector<float>> tagged(std::size_t count);
    // `count` bare little-endian fp32 values.
    Result<std::vector<float>> plain(std::size_t count);

    std::size_t remaining() const { return bytes_.size() - pos_; }

private:
    Result<std::span<const std::uint8_t>> take(std::size_t size);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

float half_to_float(std::uint16_t half);

}  // namespace velmora::upscale
