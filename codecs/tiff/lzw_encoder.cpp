#include "codecs/tiff/lzw_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace codecs {
namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableFull = 4094;  // reset before a 13-bit code could be needed
constexpr unsigned kMinWidth = 9;
constexpr unsigned kFirstWider = 512;  // first code that needs 10 bits

// Open-addressing map from (prefix code, next byte) to code. Each slot is one
// word, key above code, so a probe is one load; 0 marks an empty slot (no
// entry is 0, since codes start at 258).
//
// Each prefix owns a line of 16 slots (one cache line), and a byte close to
// 0 in two's complement (what horizontal differencing leaves) lands in the
// prefix's own line. Lines of recent and frequent prefixes stay in the first
// cache level, and every lookup waits on the one before it; a hash that
// scatters the children of a prefix over the table misses that level far
// more often. Bytes further from 0 choose one of 16 lines spread over the
// table, so that noise-like data, where a single byte has hundreds of
// followers, still finds free slots at home.
constexpr int kSlotBits = 16;
constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
constexpr std::uint32_t kSlotMask = kSlots - 1;

constexpr std::uint32_t entry_key(unsigned prefix, unsigned byte) { return ((prefix << 8) | byte) << 12; }

struct ByteTables {
    std::uint32_t line_offset[256];
    std::uint32_t probe_step[256];  // odd, so a probe sequence visits every slot
    constexpr ByteTables() : line_offset(), probe_step() {
        std::uint32_t state = 0x2545F491u;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const unsigned centred = (byte + 8) & 0xFF;
            line_offset[byte] = ((centred >> 4) << 12) | (centred & 15);
            state = state * 1664525u + 1013904223u;
            probe_step[byte] = ((state >> 8) & kSlotMask) | 1;
        }
    }
};
constexpr ByteTables kByteTables;

constexpr std::uint32_t home_slot(unsigned prefix, unsigned byte) {
    return (prefix << 4) ^ kByteTables.line_offset[byte];
}

// `if_empty` when the entry is 0, else `code`, as a conditional move: whether
// a string is known is close to a coin toss on photographic data, and a
// mispredicted branch costs more than the whole step.
inline unsigned select_if_empty(std::uint32_t entry, unsigned if_empty, unsigned code) {
#if defined(__x86_64__) || defined(__i386__)
    asm("test %1, %1\n\tcmovz %2, %0" : "+r"(code) : "r"(entry), "r"(if_empty) : "cc");
    return code;
#else
    return entry == 0 ? if_empty : code;
#endif
}

inline void store_be64(std::uint8_t* at, std::uint64_t bits) {
    bits = __builtin_bswap64(bits);
    std::memcpy(at, &bits, 8);
}

// Codes go MSB-first into a 64-bit accumulator; a flush stores the whole
// word and advances by the complete bytes in it. The output is sized for
// the worst case plus one word, so no store needs a capacity check.
struct BitSink {
    std::uint8_t* out;
    std::uint64_t bits = 0;
    unsigned pending = 0;  // bits not yet past `out`; at most 7 after a flush

    void add(unsigned code, unsigned width) {
        bits = (bits << width) | code;
        pending += width;
    }
    void flush() {
        store_be64(out, (bits << 1) << (63 - pending));  // pending may be 0
        out += pending >> 3;
        pending &= 7;
    }
    std::uint8_t* finish() {
        if (pending > 0) store_be64(out++, bits << (64 - pending));
        return out;
    }
};

// One table per thread, reused by every stream coded on it and left empty by
// each: clearing only the slots a stream used is cheaper than clearing them
// all, and keeps the rest of the table out of the caches.
struct TableStorage {
    // Aligned so that each line of 16 slots is one cache line.
    struct alignas(64) Slots {
        std::uint32_t at[kSlots];
    };
    std::unique_ptr<Slots> slots = std::make_unique<Slots>();  // zeroed
    std::uint16_t slot_of_code[4096];
};

TableStorage& thread_table() {
    thread_local TableStorage storage;
    return storage;
}

class Encoder {
public:
    Encoder(std::uint8_t* out, TableStorage& storage)
        : sink_{out}, table_(storage.slots->at), slot_of_code_(storage.slot_of_code) {
        sink_.add(kClear, width_);
        sink_.flush();
    }

    // The first byte of the stream only starts the first string.
    void start(std::uint8_t byte) { prefix_ = byte; }

    template <bool kDifferenced>
    void put(const std::uint8_t* bytes, std::size_t n, std::size_t stride) {
        // The state lives in locals: the table stores could otherwise alias
        // it and keep it in memory.
        BitSink sink = sink_;
        std::uint32_t* const table = table_;
        std::uint16_t* const slot_of_code = slot_of_code_;
        unsigned prefix = prefix_, next = next_, width = width_, limit = limit_;

        // Four steps add at most 48 bits to the 7 pending, so one flush
        // serves them.
        constexpr std::size_t kGroup = 4;
        auto step = [&](std::size_t i) __attribute__((always_inline)) {
            const unsigned byte = kDifferenced ? std::uint8_t(bytes[i] - bytes[i - stride]) : bytes[i];
            const std::uint32_t key = entry_key(prefix, byte);
            std::uint32_t slot = home_slot(prefix, byte);
            std::uint32_t entry = table[slot];
            // Zero when the slot is empty or holds this string; a product
            // tests both without a second branch.
            if (std::uint64_t((entry ^ key) >> 12) * entry != 0) [[unlikely]] {
                do {
                    slot = (slot + kByteTables.probe_step[byte]) & kSlotMask;
                    entry = table[slot];
                } while (entry != 0 && (entry & ~0xFFFu) != key);
            }
            // All ones for a new string: the current one is written out and
            // the new one entered.
            std::uint32_t is_new = 0u - std::uint32_t(entry == 0);
            asm("" : "+r"(is_new));  // keep the selects below free of branches
            table[slot] = entry | ((key | next) & is_new);
            slot_of_code[next] = std::uint16_t(slot);  // kept only if the code is given out
            next -= is_new;
            sink.add(prefix & is_new, width & is_new);
            prefix = select_if_empty(entry, byte, entry & 0xFFF);
            if (next == limit) [[unlikely]] {
                if (limit == kTableFull) {
                    sink.flush();
                    sink.add(kClear, width);
                    clear_table(kTableFull);
                    next = kFirstFree;
                    width = kMinWidth;
                    limit = kFirstWider;
                } else {
                    ++width;
                    limit = width == 12 ? kTableFull : 1u << width;
                }
            }
        };
        std::size_t i = 0;
        for (; i + kGroup <= n; i += kGroup) {
            for (std::size_t k = 0; k < kGroup; ++k) step(i + k);
            sink.flush();
        }
        for (; i < n; ++i) {
            step(i);
            sink.flush();
        }

        sink_ = sink;
        prefix_ = prefix;
        next_ = next;
        width_ = width;
        limit_ = limit;
    }

    // The reader adds one more entry after the last code, so the width of
    // the end code follows that entry.
    std::uint8_t* finish(bool started) {
        clear_table(next_);
        if (started) {
            sink_.add(prefix_, width_);
            sink_.flush();
            if (++next_ == kTableFull) {
                sink_.add(kClear, width_);
                sink_.flush();
                width_ = kMinWidth;
            } else if (next_ == limit_) {
                ++width_;
            }
        }
        sink_.add(kEnd, width_);
        sink_.flush();
        return sink_.finish();
    }

private:
    // Empties the slots of the codes given out before `end`.
    void clear_table(unsigned end) {
        for (unsigned code = kFirstFree; code < end; ++code) table_[slot_of_code_[code]] = 0;
    }

    BitSink sink_;
    std::uint32_t* table_;
    std::uint16_t* slot_of_code_;
    unsigned prefix_ = 0;
    unsigned next_ = kFirstFree;
    unsigned width_ = kMinWidth;
    unsigned limit_ = kFirstWider;  // next code at which the width grows or the table resets
};

}  // namespace

std::size_t lzw_encode_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t row_count,
                            std::size_t predictor_stride, std::uint8_t* out) {
    const std::size_t total = row_bytes * row_count;
    Encoder encoder(out, thread_table());
    const bool started = total > 0;
    if (started) encoder.start(rows[0]);
    // Bytes before `stride` in a row have nothing to be differenced against.
    const std::size_t head = predictor_stride > 0 ? std::min(predictor_stride, row_bytes) : row_bytes;
    for (std::size_t r = 0; r < row_count && started; ++r) {
        const std::uint8_t* row = rows + r * row_bytes;
        const std::size_t skip = r == 0 ? 1 : 0;
        encoder.put<false>(row + skip, head - skip, 0);
        if (head < row_bytes) encoder.put<true>(row + head, row_bytes - head, predictor_stride);
    }
    return std::size_t(encoder.finish(started) - out);
}

void lzw_encode_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t row_count,
                     std::size_t predictor_stride, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.resize(start + lzw_bound(row_bytes * row_count));
    out.resize(start + lzw_encode_rows(rows, row_bytes, row_count, predictor_stride, out.data() + start));
}

}  // namespace codecs
