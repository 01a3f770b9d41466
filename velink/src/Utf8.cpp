/*
 * Checks strict UTF-8: each lead byte fixes a sequence length, continuation bytes are folded into
 * a code point, and that point must be minimally encoded, at most U+10FFFF and not a surrogate.
 */
#include "velink/src/Utf8.h"

#include <cstdint>

namespace velink {

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t cp;
        std::uint32_t min;
        if ((c & 0xE0) == 0xC0)
            length = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            length = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            length = 4, cp = c & 0x07, min = 0x10000;
        else
            return false;
        // A sequence cut off by the end of the text is invalid.
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // For example C0 80 decodes to 0, below the minimum 0x80 for two bytes, so this overlong
        // form is refused.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace velink
