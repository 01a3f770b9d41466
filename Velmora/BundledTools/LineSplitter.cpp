#include "Velmora/BundledTools/LineSplitter.h"

#include <utility>

namespace velmora {

namespace {

// Length of the sequence a lead byte announces; 0 for a byte that cannot
// start one (continuation bytes, C0, C1, F5..FF).
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether the byte at `index` (1-based within the sequence) may follow the
// bytes before it. The second byte's range depends on the lead so that
// overlong forms, surrogates and values above U+10FFFF are rejected early.
bool validContinuation(unsigned char lead, std::size_t index, unsigned char byte) {
    if (index == 1) {
        switch (lead) {
            case 0xE0: return byte >= 0xA0 && byte <= 0xBF;
            case 0xED: return byte >= 0x80 && byte <= 0x9F;
            case 0xF0: return byte >= 0x90 && byte <= 0xBF;
            case 0xF4: return byte >= 0x80 && byte <= 0x8F;
            default: break;
        }
    }
    return byte >= 0x80 && byte <= 0xBF;
}

bool isSeparator(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

LineSplitter::LineSplitter(Handler handler) : m_handler(std::move(handler)) {}

void LineSplitter::feed(const char* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        // Complete a sequence carried over from the previous read first.
        std::string bytes;
        if (!m_pending.empty()) {
            bytes = std::exchange(m_pending, {});
        } else {
            bytes.push_back(data[i++]);
        }
        const auto lead = static_cast<unsigned char>(bytes[0]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0) continue;  // a byte that never starts a character
        bool broken = false;
        while (bytes.size() < length && i < size) {
            const auto next = static_cast<unsigned char>(data[i]);
            if (!validContinuation(lead, bytes.size(), next)) {
                broken = true;  // drop what we have, look at `next` afresh
                break;
            }
            bytes.push_back(data[i++]);
        }
        if (broken) continue;
        if (bytes.size() < length) {
            m_pending = std::move(bytes);  // the read ended inside a character
            return;
        }
        char32_t c = length == 1 ? lead : (lead & (0x7F >> length));
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
        appendCodePoint(c, bytes.data(), bytes.size());
    }
}

void LineSplitter::finish() {
    m_pending.clear();
    endLine();
}

void LineSplitter::appendCodePoint(char32_t c, const char* bytes, std::size_t length) {
    if (isSeparator(c))
        endLine();
    else if (m_cut || m_line.size() + length > maxLineBytes)
        m_cut = true;
    else
        m_line.append(bytes, length);
}

void LineSplitter::endLine() {
    m_cut = false;
    if (m_line.empty()) return;
    const QString line = QString::fromUtf8(m_line.data(), static_cast<qsizetype>(m_line.size()));
    m_line.clear();
    if (m_handler) m_handler(line);
}

}  // namespace velmora
