#include "upscaler/src/TileGrid.h"

#include <algorithm>

namespace velmora::upscale {

TileGrid make_grid(int width, int height, int tile, int pad) {
    return TileGrid{{width, std::min(tile, width)}, {height, std::min(tile, height)}, pad};
}

}  // namespace velmora::upscale
