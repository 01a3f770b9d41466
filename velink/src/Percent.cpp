#include "velink/src/Percent.h"

namespace velink {

std::string format_percent(std::uint64_t out, std::uint64_t considered) {
    if (considered == 0) return "0.00";
    // Hundredths of a per cent, in integers: out ≤ considered < 2^37 pixels,
    // so out × 20000 stays far below 2^64.
    const std::uint64_t hundredths = (out * 20000 + considered) / (2 * considered);
    std::string fraction = std::to_string(hundredths % 100);
    if (fraction.size() < 2) fraction.insert(0, "0");
    return std::to_string(hundredths / 100) + "." + fraction;
}

}  // namespace velink
