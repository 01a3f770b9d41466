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

// Each of those blocks is faulted in afresh, page by page, and on a virtual
// machine a fault costs microseconds: a print job spent about 0.4 s in
// faults. glibc backs its blocks with transparent huge pages only when told
// so at start, so the program starts itself once more with that setting
// (call first thing in main, before anything else is set up). Child
// processes get the environment as it was. A setting the user made stands,
// and a failed restart only means running as before.
void restartWithHugePages(char** argv);

}  // namespace velmora
