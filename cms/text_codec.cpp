/*
 * Converts between bytes and code points for the text readers. decode_utf8 and decode_utf16be
 * never fail and never read past their span; they replace malformed parts with U+FFFD. append_utf8
 * and encode_utf8 write code points back as UTF-8, and trim strips the white space that
 * is_white_space lists.
 */
#include "cms/text_codec.h"

namespace cms::text {

std::vector<char32_t> decode_utf8(std::span<const uint8_t> b) {
    std::vector<char32_t> out;
    out.reserve(b.size());
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t need = 0;
        char32_t cp = 0;
        // Allowed range of the second byte, which rules out overlong forms,
        // surrogates and values above U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        // C0 and C1 could only start overlong forms, so they fall through to the replacement
        // below, as do F5 to FF and stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            // E0 needs A0 or more (rules out overlong three-byte forms), and ED stops at 9F (rules
            // out surrogates).
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            // F0 needs 90 or more (rules out overlong four-byte forms), and F4 stops at 8F (caps
            // at U+10FFFF).
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = 1;
        bool ok = true;
        for (; j <= need; ++j) {
            // A sequence cut off by the end of the input is replaced like an invalid one.
            if (i + j >= n) {
                ok = false;
                break;
            }
            const uint8_t d = b[i + j];
            const uint8_t l = j == 1 ? lo : 0x80;
            const uint8_t h = j == 1 ? hi : 0xBF;
            if (d < l || d > h) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (ok) {
            out.push_back(cp);
            i += need + 1;
        } else {
            out.push_back(kReplacement);
            // For E2 82 41, the byte 41 fails at j = 2, so i advances by 2. E2 82 becomes one
            // U+FFFD, and 41 is then read as ASCII.
            i += j;  // the lead byte and the valid continuation bytes so far
        }
    }
    return out;
}

std::vector<char32_t> decode_utf16be(std::span<const uint8_t> b) {
    std::vector<char32_t> out;
    const std::size_t units = b.size() / 2;
    out.reserve(units);
    auto unit = [&](std::size_t k) { return char32_t((b[2 * k] << 8) | b[2 * k + 1]); };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 < units) {
                const char32_t v = unit(k + 1);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                    out.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                    ++k;
                    continue;
                }
            }
            // A high surrogate without a low partner; the next unit is not consumed and is decoded
            // on its own.
            out.push_back(kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            out.push_back(kReplacement);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    // Out-of-range values and surrogates are written as U+FFFD, so the output is always valid
    // UTF-8.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        // For example, U+00E9 becomes C3 A9.
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string encode_utf8(const std::vector<char32_t>& cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) append_utf8(out, cp);
    return out;
}

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::vector<char32_t> trim(const std::vector<char32_t>& cps) {
    std::size_t begin = 0, end = cps.size();
    while (begin < end && is_white_space(cps[begin])) ++begin;
    while (end > begin && is_white_space(cps[end - 1])) --end;
    // Input made only of white space meets in the middle and yields an empty vector.
    return std::vector<char32_t>(cps.begin() + std::ptrdiff_t(begin), cps.begin() + std::ptrdiff_t(end));
}

}  // namespace cms::text
