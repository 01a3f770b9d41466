#pragma once

#include <cstdint>
#include <string>

namespace velink {

// out × 100 / considered with exactly two decimals, rounded half up on the
// exact ratio (2469 of 20000 is 12.35, although the nearest double to 12.345
// lies just below it); "0.00" when nothing was considered.
std::string format_percent(std::uint64_t out, std::uint64_t considered);

}  // namespace velink
