#include "velink/src/Percent.h"

#include <cstdio>

namespace velink {

std::string format_percent(std::uint64_t out, std::uint64_t considered) {
    if (considered == 0) return "0.00";
    // Hundredths of a per cent, in integers: out ≤ considered < 2^37 pixels,
    // so out × 20000 stays far below 2^64.
    const std::uint64_t hundredths = (out * 20000 + considered) / (2 * considered);
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}

}  // namespace velink
