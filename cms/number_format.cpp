#include <charconv>
#include <cmath>

#include "cms/profile.h"

namespace cms {

std::string format_number(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string format_white(const Xyz& w) {
    return "[" + format_number(w[0]) + ", " + format_number(w[1]) + ", " + format_number(w[2]) + "]";
}

}  // namespace cms
