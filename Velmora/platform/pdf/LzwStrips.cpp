#include "Velmora/platform/pdf/LzwStrips.h"

#include "Velmora/platform/PlatformError.h"

#include <cstdint>
#include <cstring>
#include <future>
#include <vector>

namespace velmora::LzwStrips {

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

// Writes bits MSB first into room sized beforehand, four bytes at a time.
class BitWriter {
public:
    explicit BitWriter(qsizetype capacity)
        : m_out(capacity + 4, Qt::Uninitialized), m_at(reinterpret_cast<std::uint8_t*>(m_out.data())) {}

    void write(std::uint32_t value, unsigned width) {  // width ≤ 32
        m_bits = (m_bits << width) | (width == 32 ? value : value & ((1u << width) - 1));
        m_pending += width;
        if (m_pending >= 32) {
            m_pending -= 32;
            const std::uint32_t word = __builtin_bswap32(std::uint32_t(m_bits >> m_pending));
            std::memcpy(m_at, &word, 4);
            m_at += 4;
        }
    }
    void copy(const Bits& from, std::uint64_t begin, std::uint64_t end) {
        for (; begin + 32 <= end; begin += 32) write(from.at(begin), 32);
        if (begin < end) write(from.at(begin) >> (32 - (end - begin)), unsigned(end - begin));
    }
    QByteArray finish() {
        for (; m_pending >= 8; m_pending -= 8) *m_at++ = std::uint8_t(m_bits >> (m_pending - 8));
        if (m_pending > 0) *m_at++ = std::uint8_t(m_bits << (8 - m_pending));
        m_out.truncate(m_at - reinterpret_cast<std::uint8_t*>(m_out.data()));
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    std::uint8_t* m_at;
    std::uint64_t m_bits = 0;
    unsigned m_pending = 0;  // bits of m_bits not yet written, under 32 between writes
};

// Where a strip's codes lie: from `begin` (past a leading clear code) to
// `end` (before the end code), and the code width a reader has reached there.
struct Extent {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    unsigned width = minWidth;
};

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

QByteArray joined(const QList<QByteArrayView>& strips) {
    // Walking the codes is most of the work; the strips are walked on two
    // threads, each on its half.
    std::vector<Extent> extents(size_t(strips.size()));
    const auto walk = [&](qsizetype from, qsizetype to) {
        for (qsizetype s = from; s < to; ++s) extents[size_t(s)] = extentOf(Bits(strips[s]), s);
    };
    const qsizetype half = strips.size() / 2;
    auto firstHalf = std::async(std::launch::async, walk, 0, half);
    walk(half, strips.size());
    firstHalf.get();

    // No code is written wider than it was read, and each strip adds at most
    // one clear code.
    qsizetype capacity = 2;
    for (const QByteArrayView strip : strips) capacity += strip.size() + 2;
    BitWriter out(capacity);
    unsigned width = minWidth;
    for (qsizetype s = 0; s < strips.size(); ++s) {
        // Every strip starts from an empty table; a clear code at the width
        // the reader has reached says so.
        out.write(clearCode, width);
        const Extent& extent = extents[size_t(s)];
        out.copy(Bits(strips[s]), extent.begin, extent.end);
        width = extent.width;
    }
    out.write(endCode, width);
    return out.finish();
}

}  // namespace velmora::LzwStrips
