#include "Velmora/platform/HeapPolicy.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmora {

void giveLargeBlocksBackWhenFreed() {
#ifdef __GLIBC__
    // Below this, blocks are rows, glyphs and small pictures that the heap
    // serves faster than fresh pages would.
    constexpr int kThreshold = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
#endif
}

}  // namespace velmora
