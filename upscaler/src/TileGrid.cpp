/*
 * Builds the grid for both axes, clamping the tile to each side and `edge` to `pad`.
 */
#include "upscaler/src/TileGrid.h"

#include <algorithm>

namespace velmora::upscale {

TileGrid make_grid(int width, int height, int tile, int pad, int edge) {
    edge = std::min(edge, pad);
    return TileGrid{{width, std::min(tile, width), pad, edge}, {height, std::min(tile, height), pad, edge}};
}

}  // namespace velmora::upscale
