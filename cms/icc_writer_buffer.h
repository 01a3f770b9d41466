/*
 * Builds ICC elements big-endian in a growing byte vector. u16 and u32 are composed from u8, high
 * byte first. The numeric encoders convert values before writing, and patch_u16/patch_u32
 * overwrite bytes already written, so a length or offset can be filled in once it is known. take()
 * moves the bytes out.
 */
#pragma once
// Big-endian byte sink for building ICC tag elements.

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "cms/engine_math.h"

namespace cms {

class IccBuffer {
public:
    // Only the low 8 bits are kept, and u16 and u32 rely on this when they pass unshifted values.
    void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v);
    }
    void zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void append(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // For example, size 10 gives 2 zero bytes, and size 12 gives (4 − 0) % 4 = 0.
    void pad4() { zeros((4 - bytes_.size() % 4) % 4); }

    // v × 65536 rounded half away from zero; saturated to the 32-bit range.
    void s15f16(double v) { u32(static_cast<uint32_t>(to_s15f16(v))); }
    // ⌊clamp(v, 0, 1)·65535 + 0.5⌋.
    void unorm16(float v) { u16(static_cast<uint32_t>(std::floor(double(clamp01(v)) * 65535.0 + 0.5))); }
    // For example, 0.5 gives ⌊127.5 + 0.5⌋ = 128.
    void unorm8(float v) { u8(static_cast<uint32_t>(std::floor(double(clamp01(v)) * 255.0 + 0.5))); }

    // The bytes at `at` must already exist; patching never grows the vector.
    void patch_u16(std::size_t at, uint32_t v) {
        bytes_[at] = static_cast<uint8_t>(v >> 8);
        bytes_[at + 1] = static_cast<uint8_t>(v);
    }
    void patch_u32(std::size_t at, uint32_t v) {
        bytes_[at] = static_cast<uint8_t>(v >> 24);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 16);
        bytes_[at + 2] = static_cast<uint8_t>(v >> 8);
        bytes_[at + 3] = static_cast<uint8_t>(v);
    }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

    // NaN encodes as 0. For example, 1.5 gives 98304, and 40000 scales to about 2.6e9, which
    // saturates to INT32_MAX.
    static int32_t to_s15f16(double v) {
        if (std::isnan(v)) return 0;
        const double scaled = std::round(v * 65536.0);
        if (scaled >= 2147483647.0) return std::numeric_limits<int32_t>::max();
        if (scaled <= -2147483648.0) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(scaled);
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace cms
