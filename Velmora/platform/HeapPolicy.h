#pragma once

namespace velmora {

// Pictures and their working copies come and go in blocks of a few to some
// tens of megabytes. glibc raises its mmap threshold to the size of every
// such block freed, so later ones are carved from the heap's arenas, whose
// pages stay held by the small allocations made between them: the window
// grew by about 3 MB with every job. A fixed threshold maps every large block
// on its own and gives it back when freed (measured: +36.9 MB over ten jobs
// before, +0.5 MB after).
void giveLargeBlocksBackWhenFreed();

}  // namespace velmora
