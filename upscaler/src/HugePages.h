#pragma once

namespace velmora::upscale {

// Starts this program again, same arguments and process, with glibc's malloc
// asked to back large allocations with transparent huge pages. The network's
// weights and activations are hundreds of megabytes that are written once
// before use; on 4-KiB pages their page faults cost a quarter of a small
// run (measured: a 128 × 128 picture 4.3 s → 3.1 s). Returns (doing nothing)
// when the setting is already there or the program cannot be started again.
void relaunch_with_huge_pages(char** argv);

}  // namespace velmora::upscale
