#pragma once
// Tetrahedral interpolation in one cell of a three-input grid: the path from
// the cell's origin visits the axes in order of decreasing fraction. The six
// paths are looked up rather than branched to, since on photographs the
// branches mispredict; on ties x goes before y before z.

#include <cstddef>
#include <cstdint>

namespace cms {

// Index of the path: (rx ≥ ry) << 2 | (ry ≥ rz) << 1 | (rx ≥ rz). A NaN
// fraction compares false, so it still picks one of the six.
inline unsigned tetrahedron(float rx, float ry, float rz) {
    return unsigned(rx >= ry) << 2 | unsigned(ry >= rz) << 1 | unsigned(rx >= rz);
}

// Per path: the offsets of the second and third vertex from the origin, and
// which fraction (0 x, 1 y, 2 z) weighs each of the three steps.
struct TetrahedronPaths {
    std::size_t first_step[8];
    std::size_t second_step[8];

    TetrahedronPaths(std::size_t sx, std::size_t sy, std::size_t sz)
        : first_step{sz, sy, sy, sy, sz, sx, sx, sx}, second_step{sy + sz, sx + sy, sy + sz, sx + sy,
                                                                  sx + sz, sx + sz, sx + sy, sx + sy} {}

    static constexpr std::uint8_t kWeightOrder[8][3] = {{2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {1, 0, 2},
                                                        {2, 0, 1}, {0, 2, 1}, {0, 1, 2}, {0, 1, 2}};
};

}  // namespace cms
