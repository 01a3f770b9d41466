#include "codecs/tiff/lzw_encoder.h"

#include <algorithm>
#include <array>

namespace codecs {
namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableFull = 4094;  // reset before a 13-bit code could be needed
constexpr int kMinWidth = 9;

// Open-addressing map from (prefix code, next byte) to code. Twice as many
// slots as codes keeps probes short and the table in the first cache levels.
class StringTable {
public:
    StringTable() { clear(); }

    void clear() { keys_.fill(0); }

    // Returns the slot for the key: either holding it or empty.
    std::size_t find(std::uint32_t key) const {
        std::size_t slot = (key * 2654435761u) >> (32 - kBits);
        while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (kSize - 1);
        return slot;
    }
    bool occupied(std::size_t slot) const { return keys_[slot] != 0; }
    std::uint16_t code(std::size_t slot) const { return codes_[slot]; }
    void put(std::size_t slot, std::uint32_t key, std::uint16_t code) {
        keys_[slot] = key;
        codes_[slot] = code;
    }

    // Keys are stored plus one so that 0 marks an empty slot.
    static std::uint32_t key(unsigned prefix, std::uint8_t byte) {
        return ((std::uint32_t(prefix) << 8) | byte) + 1;
    }

private:
    static constexpr int kBits = 13;
    static constexpr std::size_t kSize = std::size_t(1) << kBits;
    std::array<std::uint32_t, kSize> keys_;
    std::array<std::uint16_t, kSize> codes_;
};

// Writes MSB-first codes into memory sized beforehand for the worst case,
// so the inner loop has no capacity checks.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    void put(unsigned code, int width) {
        bits_ = (bits_ << width) | code;
        count_ += width;
        while (count_ >= 8) {
            count_ -= 8;
            *out_++ = std::uint8_t(bits_ >> count_);
        }
    }
    std::uint8_t* flush() {
        if (count_ > 0) *out_++ = std::uint8_t(bits_ << (8 - count_));
        count_ = 0;
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

class Encoder {
public:
    explicit Encoder(std::uint8_t* out) : bits_(out) { bits_.put(kClear, width_); }

    void put(const std::uint8_t* bytes, std::size_t n) {
        std::size_t i = 0;
        if (prefix_ < 0 && n > 0) prefix_ = bytes[i++];
        unsigned prefix = unsigned(prefix_);
        for (; i < n; ++i) {
            const std::uint8_t byte = bytes[i];
            const std::uint32_t key = StringTable::key(prefix, byte);
            const std::size_t slot = table_.find(key);
            if (table_.occupied(slot)) {
                prefix = table_.code(slot);
                continue;
            }
            bits_.put(prefix, width_);
            table_.put(slot, key, std::uint16_t(next_code_++));
            if (next_code_ == kTableFull) {
                bits_.put(kClear, width_);
                table_.clear();
                next_code_ = kFirstFree;
                width_ = kMinWidth;
            } else if (next_code_ > max_code()) {
                ++width_;
            }
            prefix = byte;
        }
        if (prefix_ >= 0) prefix_ = int(prefix);
    }

    // The reader adds one more entry after the last code, so the width of
    // the end code follows that entry.
    std::uint8_t* finish() {
        if (prefix_ >= 0) {
            bits_.put(unsigned(prefix_), width_);
            if (++next_code_ == kTableFull) {
                bits_.put(kClear, width_);
                width_ = kMinWidth;
            } else if (next_code_ > max_code()) {
                ++width_;
            }
        }
        bits_.put(kEnd, width_);
        return bits_.flush();
    }

private:
    unsigned max_code() const { return (1u << width_) - 1; }

    BitWriter bits_;
    StringTable table_;
    unsigned next_code_ = kFirstFree;
    int width_ = kMinWidth;
    int prefix_ = -1;
};

}  // namespace

void lzw_encode_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t row_count,
                     std::size_t predictor_stride, std::vector<std::uint8_t>& out) {
    // At most one 12-bit code per input byte, a Clear per table fill and a
    // few codes around them.
    const std::size_t total = row_bytes * row_count;
    const std::size_t start = out.size();
    out.resize(start + total + total / 2 + total / 1024 + 16);
    Encoder encoder(out.data() + start);
    std::vector<std::uint8_t> differenced(predictor_stride > 0 ? row_bytes : 0);
    for (std::size_t r = 0; r < row_count; ++r) {
        const std::uint8_t* row = rows + r * row_bytes;
        if (predictor_stride > 0) {
            const std::size_t head = std::min(predictor_stride, row_bytes);
            std::copy(row, row + head, differenced.begin());
            for (std::size_t i = head; i < row_bytes; ++i)
                differenced[i] = std::uint8_t(row[i] - row[i - predictor_stride]);
            row = differenced.data();
        }
        encoder.put(row, row_bytes);
    }
    const std::uint8_t* end = encoder.finish();
    out.resize(std::size_t(end - out.data()));
}

}  // namespace codecs
