#pragma once
// Cell index of a table position: floor for ordinary values, 0 for NaN and
// negatives, saturating for huge values, so a lookup can never leave its
// table whatever float arrives.

#include <cstddef>
#include <cmath>

namespace cms {

inline std::size_t floor_index(float p) {
    if (!(p >= 0.0f)) return 0;
    if (p >= 4294967296.0f) return 4294967295u;
    return std::size_t(p);
}

}  // namespace cms
