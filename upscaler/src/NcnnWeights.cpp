/*
 * Reads model weight arrays in order from a byte span through a cursor that only moves forward.
 * take() checks and advances the cursor. plain() reads bare little-endian fp32. tagged() reads a
 * four-byte tag and then either fp32 data or padded fp16 data widened to fp32. Any array holding a
 * value that is not finite is rejected, so callers must ask for the arrays in the file's order.
 */
#include "upscaler/src/NcnnWeights.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmora::upscale {
namespace {

constexpr std::uint32_t kTagFp32 = 0;
constexpr std::uint32_t kTagFp32Raw = 0x0002C056;
constexpr std::uint32_t kTagFp16 = 0x01306B47;

std::uint32_t load_u32(const std::uint8_t* p) {
    // The bytes are assembled little-endian, whatever the host's byte order.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

Result<std::vector<float>> finite_only(std::vector<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return Error{"damaged model weights: a value is not a finite number"};
    return values;
}

}  // namespace

float half_to_float(std::uint16_t half) {
    // The half's sign bit 15 moves to the float's bit 31.
    const std::uint32_t sign = std::uint32_t(half & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    std::uint32_t bits;
    // An all-ones exponent means infinity or NaN. The mantissa is kept, and finite_only then
    // rejects the value.
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else if (exponent != 0) {
        // The exponent is rebiased from 15 to 127 by adding 112. Example: 1.0 is 0x3C00, whose
        // exponent 15 becomes 127.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Subnormal: shift the mantissa up until its leading one is implicit.
        exponent = 113;
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    return std::bit_cast<float>(bits);
}

Result<std::span<const std::uint8_t>> NcnnWeights::take(std::size_t size) {
    if (size > remaining()) return Error{"damaged model weights: the file ends early"};
    const std::span<const std::uint8_t> part = bytes_.subspan(pos_, size);
    pos_ += size;
    return part;
}

Result<std::vector<float>> NcnnWeights::plain(std::size_t count) {
    // Comparing against remaining() / 4 avoids computing count * 4, which could overflow for a
    // huge count.
    if (count > remaining() / 4) return Error{"damaged model weights: the file ends early"};
    // After that check take() cannot fail, so `data` is dereferenced without testing.
    Result<std::span<const std::uint8_t>> data = take(count * 4);
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = std::bit_cast<float>(load_u32(data->data() + 4 * i));
    return finite_only(std::move(values));
}

Result<std::vector<float>> NcnnWeights::tagged(std::size_t count) {
    Result<std::span<const std::uint8_t>> tag_bytes = take(4);
    if (!tag_bytes) return tag_bytes.error();
    const std::uint32_t tag = load_u32(tag_bytes->data());
    if (tag == kTagFp32 || tag == kTagFp32Raw) return plain(count);
    if (tag != kTagFp16) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", unsigned(tag));
        return Error{std::string("unsupported weight storage in the model (tag ") + hex + "; fp16 and fp32 are read)"};
    }
    // This guards count * 2 against overflow. The padded size can still run past the end, and
    // take() reports that below. Example: count 3 gives 6 bytes, padded to 8.
    if (count > remaining() / 2) return Error{"damaged model weights: the file ends early"};
    // fp16 arrays are padded to a multiple of 4 bytes.
    Result<std::span<const std::uint8_t>> data = take((count * 2 + 3) / 4 * 4);
    if (!data) return data.error();
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = half_to_float(std::uint16_t((*data)[2 * i] | (*data)[2 * i + 1] << 8));
    return finite_only(std::move(values));
}

}  // namespace velmora::upscale
