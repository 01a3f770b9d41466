/*
 * Formats numbers in fixed notation, always with a decimal point, and joins three of them as a
 * bracketed list for messages about white points.
 */
#include <charconv>
#include <cmath>

#include "cms/profile.h"

namespace cms {

std::string format_number(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[400];
    // The 400-byte buffer is sized to fit the fixed digits of the largest doubles.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    // For example, 2 becomes "2.0".
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string format_white(const Xyz& w) {
    std::string out = "[";
    for (std::size_t k = 0; k < 3; ++k) {
        if (k) out.append(", ");
        out.append(format_number(w[k]));
    }
    out.push_back(']');
    return out;
}

}  // namespace cms
