#pragma once
// Big-endian field access to a window of profile bytes. Callers check
// has() first; reads outside the window yield 0 instead of touching
// memory beyond it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace cms::icc {

class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::span<const uint8_t> data) : d_(data) {}

    std::size_t size() const { return d_.size(); }
    std::span<const uint8_t> span() const { return d_; }

    // n bytes starting at offset lie inside the window.
    bool has(std::size_t offset, std::size_t n) const { return offset <= d_.size() && n <= d_.size() - offset; }
    bool has(std::size_t n) const { return n <= d_.size(); }

    uint8_t u8(std::size_t at) const { return has(at, 1) ? d_[at] : 0; }
    uint16_t u16(std::size_t at) const { return has(at, 2) ? uint16_t((d_[at] << 8) | d_[at + 1]) : 0; }
    uint32_t u32(std::size_t at) const {
        return has(at, 4) ? (uint32_t(d_[at]) << 24) | (uint32_t(d_[at + 1]) << 16) | (uint32_t(d_[at + 2]) << 8) |
                                uint32_t(d_[at + 3])
                          : 0;
    }
    double s15f16(std::size_t at) const { return double(int32_t(u32(at))) / 65536.0; }

    // The window from offset to its end (empty when offset is beyond it).
    Bytes from(std::size_t offset) const { return offset <= d_.size() ? Bytes(d_.subspan(offset)) : Bytes(); }
    Bytes slice(std::size_t offset, std::size_t n) const {
        return has(offset, n) ? Bytes(d_.subspan(offset, n)) : Bytes();
    }

private:
    std::span<const uint8_t> d_;
};

}  // namespace cms::icc
