#include "Velmora/platform/pdf/LzwStrips.h"

#include "Velmora/platform/PlatformError.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace velmora {

namespace {

constexpr unsigned clearCode = 256;
constexpr unsigned endCode = 257;
constexpr unsigned firstFree = 258;
constexpr unsigned minWidth = 9;
constexpr unsigned maxWidth = 12;
constexpr unsigned tableSize = 1u << maxWidth;

[[noreturn]] void damaged(qsizetype strip) {
    throw PlatformError(QStringLiteral("LZW strip %1 is damaged").arg(strip));
}

// Bits of a byte string, MSB first.
class Bits {
public:
    explicit Bits(QByteArrayView bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.constData())), m_bytes(std::uint64_t(bytes.size())) {}

    std::uint64_t size() const { return m_bytes * 8; }

    // The 32 bits from `position` on, zeros past the end.
    std::uint32_t at(std::uint64_t position) const {
        const std::uint64_t byte = position >> 3;
        std::uint64_t window;  // eight bytes from here hold any 32 bits
        if (byte + 8 <= m_bytes) {
            std::memcpy(&window, m_data + byte, 8);
            window = __builtin_bswap64(window);
        } else {
            window = 0;
            for (std::uint64_t i = byte; i < byte + 8; ++i) window = (window << 8) | (i < m_bytes ? m_data[i] : 0);
        }
        return std::uint32_t(window >> (32 - (position & 7)));
    }
    unsigned code(std::uint64_t position, unsigned width) const { return at(position) >> (32 - width); }

private:
    const std::uint8_t* m_data;
    std::uint64_t m_bytes;
};

// Writes bits MSB first, four bytes at a time, into a buffer handed on
// whenever it fills.
class BitWriter {
public:
    explicit BitWriter(const std::function<void(QByteArrayView)>& piece)
        : m_piece(piece), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize)), m_at(m_buffer.get()) {}

    void write(std::uint32_t value, unsigned width) {  // width ≤ 32
        m_bits = (m_bits << width) | (width == 32 ? value : value & ((1u << width) - 1));
        m_pending += width;
        if (m_pending >= 32) {
            m_pending -= 32;
            const std::uint32_t word = __builtin_bswap32(std::uint32_t(m_bits >> m_pending));
            std::memcpy(m_at, &word, 4);
            m_at += 4;
            if (m_at == m_buffer.get() + bufferSize) handOn();
        }
    }
    void copy(const Bits& from, std::uint64_t begin, std::uint64_t end) {
        for (; begin + 32 <= end; begin += 32) write(from.at(begin), 32);
        if (begin < end) write(from.at(begin) >> (32 - (end - begin)), unsigned(end - begin));
    }
    void finish() {
        for (; m_pending >= 8; m_pending -= 8) *m_at++ = std::uint8_t(m_bits >> (m_pending - 8));
        if (m_pending > 0) *m_at++ = std::uint8_t(m_bits << (8 - m_pending));
        m_pending = 0;
        handOn();
    }

private:
    static constexpr std::size_t bufferSize = std::size_t(1) << 20;  // a multiple of four

    void handOn() {
        if (m_at != m_buffer.get())
            m_piece(QByteArrayView(reinterpret_cast<const char*>(m_buffer.get()), m_at - m_buffer.get()));
        m_at = m_buffer.get();
    }

    const std::function<void(QByteArrayView)>& m_piece;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint8_t* m_at;
    std::uint64_t m_bits = 0;
    unsigned m_pending = 0;  // bits of m_bits not yet written, under 32 between writes
};

using Extent = LzwStrips::Extent;

// Walks a strip's codes as a reader would, counting table entries to know
// each code's width, without building the table. Throws for a code no reader
// could decode.
Extent extentOf(const Bits& bits, qsizetype strip) {
    Extent extent;
    unsigned next = firstFree;
    unsigned width = minWidth;
    bool fresh = true;  // the next code only starts a string
    std::uint64_t position = 0;
    if (bits.size() >= minWidth && bits.code(0, minWidth) == clearCode) position = extent.begin = minWidth;
    while (position + width <= bits.size()) {
        const unsigned code = bits.code(position, width);
        if (code == endCode) break;
        position += width;
        if (code == clearCode) {
            next = firstFree;
            width = minWidth;
            fresh = true;
        } else if (fresh) {
            if (code > 255) damaged(strip);
            fresh = false;
        } else {
            if (code > next || next >= tableSize) damaged(strip);
            ++next;
            if (next + 1 >= (1u << width) && width < maxWidth) ++width;  // one code early
        }
    }
    extent.end = position;
    extent.width = width;
    return extent;
}

}  // namespace

LzwStrips::LzwStrips(QList<QByteArrayView> strips) : m_strips(std::move(strips)), m_extents(size_t(m_strips.size())) {
    const auto walk = [this](qsizetype from, qsizetype to) {
        for (qsizetype s = from; s < to; ++s) m_extents[size_t(s)] = extentOf(Bits(m_strips[s]), s);
    };
    const qsizetype half = m_strips.size() / 2;
    auto firstHalf = std::async(std::launch::async, walk, 0, half);
    walk(half, m_strips.size());
    firstHalf.get();
}

void LzwStrips::write(const std::function<void(QByteArrayView)>& piece) const {
    BitWriter out(piece);
    unsigned width = minWidth;
    for (qsizetype s = 0; s < m_strips.size(); ++s) {
        // Every strip starts from an empty table; a clear code at the width
        // the reader has reached says so.
        out.write(clearCode, width);
        const Extent& extent = m_extents[size_t(s)];
        out.copy(Bits(m_strips[s]), extent.begin, extent.end);
        width = extent.width;
    }
    out.write(endCode, width);
    out.finish();
}

QByteArray LzwStrips::joined() const {
    QByteArray stream;
    write([&](QByteArrayView piece) { stream.append(piece); });
    return stream;
}

}  // namespace velmora
